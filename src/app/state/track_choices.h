#pragma once

#include "services/mpv_track.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

Q_MOC_INCLUDE("services/mpv_player.h")

namespace orvia {

class MpvPlayer;

// The audio or the subtitle tracks a player offers to choose from, in the
// player's order, with the selected one marked: for subtitles "Kapalı" (no
// subtitles) first. It follows the player: other rows reset the model, a new
// selection changes the marks in place (a focused row stays). GUI thread only.
class TrackChoices : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvia::MpvPlayer* player READ player WRITE setPlayer NOTIFY playerChanged FINAL)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum class Kind { Audio, Subtitle };
    Q_ENUM(Kind)

    enum Roles {
        TrackIdRole = Qt::UserRole + 1,
        LabelRole,
        SelectedRole,
    };
    Q_ENUM(Roles)

    explicit TrackChoices(QObject* parent = nullptr);

    MpvPlayer* player() const { return m_player; }
    void setPlayer(MpvPlayer* player);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Selects the track of this kind with that id on the player (0: none).
    Q_INVOKABLE void choose(int trackId);

Q_SIGNALS:
    void playerChanged();
    void kindChanged();
    void countChanged();

private:
    struct Row {
        int trackId = 0;
        QString label;

        friend bool operator==(const Row&, const Row&) = default;
    };

    void rebuild();
    void followSelection();
    int selectedId() const;

    QPointer<MpvPlayer> m_player;
    Kind m_kind = Kind::Audio;
    QList<Row> m_rows;
    // The selection the marks show.
    int m_selected = 0;
};

} // namespace orvia
