#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

Q_MOC_INCLUDE("state/app_state.h")

namespace orvia {

class AppState;

// What a playlist's tile does with its playlist: make it the active one
// (loading its catalogue) or delete it. One operation at a time; a failure
// leaves its Turkish text in errorText. GUI thread only; an operation still
// running when the object goes (a deleted playlist's tile does) ends unheard.
class PlaylistEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged REQUIRED FINAL)
    // A number for QML (its lint on Qt 6.4 knows no 64-bit integer);
    // identifiers stay far below 2^53.
    Q_PROPERTY(double playlistId READ playlistId WRITE setPlaylistId NOTIFY playlistIdChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)

public:
    explicit PlaylistEntry(QObject* parent = nullptr);

    AppState* state() const { return m_state; }
    void setState(AppState* state);
    qint64 playlistId() const { return m_playlistId; }
    void setPlaylistId(qint64 id);
    bool busy() const { return m_busy; }
    const QString& errorText() const { return m_errorText; }

    Q_INVOKABLE void select();
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void stateChanged();
    void playlistIdChanged();
    void busyChanged();
    void errorTextChanged();
    // The selection ended: the playlist is active, its catalogue loaded or
    // its load error in the state's catalogError.
    void selected();
    void removed();

private:
    enum class Operation { select, remove };

    void start(Operation operation);
    QCoro::Task<> run(Operation operation);
    void setBusy(bool busy);
    void setErrorText(const QString& text);

    QPointer<AppState> m_state;
    qint64 m_playlistId = 0;
    bool m_busy = false;
    QString m_errorText;
};

} // namespace orvia
