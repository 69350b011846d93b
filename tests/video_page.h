#pragma once

// A window showing one VideoView of a given player, for the tests of the
// video view: the page is written once into a temporary folder.

#include "services/mpv_player.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace orvia::testing {

class VideoPage {
public:
    VideoPage()
    {
        QFile page(m_dir.filePath(QStringLiteral("VideoPage.qml")));
        m_ready = m_dir.isValid() && page.open(QIODevice::WriteOnly) && page.write(R"(import QtQuick
import Orvia
Rectangle {
    property alias player: video.player
    width: 640
    height: 480
    color: "#202020"
    VideoView { id: video; objectName: "videoView"; anchors.fill: parent }
}
)") > 0;
    }

    bool ready() const { return m_ready; }

    // The page shown with player; none when it could not be loaded.
    std::unique_ptr<QQuickView> show(MpvPlayer& player) const
    {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setInitialProperties({ { QStringLiteral("player"), QVariant::fromValue(&player) } });
        view->setSource(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("VideoPage.qml"))));
        if (view->status() != QQuickView::Ready)
            return nullptr;
        view->show();
        return view;
    }

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

} // namespace orvia::testing
