#include "focus_mode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>

namespace orvia {

namespace {

QPointer<FocusMode> sharedInstance;

} // namespace

FocusMode::FocusMode(QCoreApplication* app)
    : QObject(app)
    , m_app(app)
{
    if (app)
        app->installEventFilter(this);
}

FocusMode::~FocusMode()
{
    if (m_app)
        m_app->removeEventFilter(this);
}

FocusMode* FocusMode::instance()
{
    if (!sharedInstance)
        sharedInstance = new FocusMode(QCoreApplication::instance());
    return sharedInstance;
}

FocusMode* FocusMode::create(QQmlEngine*, QJSEngine*)
{
    FocusMode* mode = instance();
    QQmlEngine::setObjectOwnership(mode, QQmlEngine::CppOwnership);
    return mode;
}

void FocusMode::setKeyboard(bool keyboard)
{
    if (m_keyboard == keyboard)
        return;
    m_keyboard = keyboard;
    Q_EMIT keyboardChanged();
}

bool FocusMode::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here: decide on the type alone.
    // Pointer movement alone does not count, so that a mouse resting on the
    // window does not hide the ring of a keyboard user.
    switch (event->type()) {
    case QEvent::KeyPress:
        setKeyboard(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Wheel:
        setKeyboard(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvia
