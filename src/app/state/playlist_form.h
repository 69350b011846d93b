#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

Q_MOC_INCLUDE("state/app_state.h")

namespace orvia {

class AppState;

// The playlist form: adds a playlist (playlistId 0) or changes an existing
// one, as an M3U address or an Xtream server with user name and password.
// Required fields report "Zorunlu alan" once a submit was tried; the address
// gets "http://" in front unless it has a scheme; an unnamed new playlist is
// called "Listem" and an emptied name keeps the current one.
//
// The outcome: submitted() when the playlist was stored and (if it is the
// active one) loaded; else errorText, also for a playlist that was stored but
// whose catalogue failed to load (a new one's fields are then emptied). GUI
// thread only; an operation still running when the form goes ends unheard.
class PlaylistForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged REQUIRED FINAL)
    // Setting it fills the fields from that playlist; 0 for a new one. A
    // number for QML (its lint on Qt 6.4 knows no 64-bit integer); identifiers
    // stay far below 2^53.
    Q_PROPERTY(double playlistId READ playlistId WRITE setPlaylistId NOTIFY playlistIdChanged FINAL)
    Q_PROPERTY(bool editing READ editing NOTIFY playlistIdChanged FINAL)
    // The stored name of the playlist being changed.
    Q_PROPERTY(QString originalName READ originalName NOTIFY originalNameChanged FINAL)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged FINAL)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged FINAL)
    // "Zorunlu alan" or empty, per required field.
    Q_PROPERTY(QString addressError READ addressError NOTIFY fieldErrorsChanged FINAL)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY fieldErrorsChanged FINAL)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)

public:
    // QML reads them as PlaylistForm.Xtream and PlaylistForm.M3u.
    enum class Kind { Xtream, M3u };
    Q_ENUM(Kind)

    explicit PlaylistForm(QObject* parent = nullptr);

    AppState* state() const { return m_state; }
    void setState(AppState* state);
    qint64 playlistId() const { return m_playlistId; }
    void setPlaylistId(qint64 id);
    bool editing() const { return m_playlistId != 0; }
    const QString& originalName() const { return m_originalName; }
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& address() const { return m_address; }
    void setAddress(const QString& address);
    const QString& username() const { return m_username; }
    void setUsername(const QString& username);
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    QString addressError() const;
    QString usernameError() const;
    QString passwordError() const;
    bool busy() const { return m_busy; }
    const QString& errorText() const { return m_errorText; }

    // Checks the required fields and, when they are there, sends the
    // playlist; does nothing while a submit runs.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void stateChanged();
    void playlistIdChanged();
    void originalNameChanged();
    void kindChanged();
    void nameChanged();
    void addressChanged();
    void usernameChanged();
    void passwordChanged();
    void fieldErrorsChanged();
    void busyChanged();
    void errorTextChanged();
    // Stored and, when active, loaded: the form's holder may close.
    void submitted();

private:
    struct Entry;

    bool xtream() const { return m_kind == Kind::Xtream; }
    bool complete() const;
    Entry entry() const;
    void loadPlaylist();
    void clearFields();
    void setValidated(bool validated);
    void setBusy(bool busy);
    void setErrorText(const QString& text);
    QString requiredError(const QString& text, bool required) const;
    QCoro::Task<> send(Entry entry);

    QPointer<AppState> m_state;
    qint64 m_playlistId = 0;
    QString m_originalName;
    Kind m_kind = Kind::Xtream;
    QString m_name;
    QString m_address;
    QString m_username;
    QString m_password;
    bool m_validated = false;
    bool m_busy = false;
    QString m_errorText;
};

} // namespace orvia
