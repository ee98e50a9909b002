#pragma once

#include "pages/login/login_bloc.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The login page's side of its LoginBloc: the state as properties, the user's actions as
// calls. Each login page makes one, with its own machine, and ends it when the page goes.
class LoginController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString api READ apiName NOTIFY stateChanged)
    Q_PROPERTY(QString apiTitle READ apiTitle NOTIFY stateChanged)
    Q_PROPERTY(bool directMode READ directMode NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY stateChanged)
    Q_PROPERTY(QStringList hosts READ hosts NOTIFY stateChanged)
    Q_PROPERTY(bool showsHostField READ showsHostField NOTIFY stateChanged)
    Q_PROPERTY(bool showsQcIdField READ showsQcIdField NOTIFY stateChanged)
    Q_PROPERTY(QStringList serverKinds READ serverKinds CONSTANT)
    Q_PROPERTY(QVariantList plexServers READ plexServers NOTIFY plexChanged)
    Q_PROPERTY(QString selectedPlexServer READ selectedPlexServer NOTIFY plexChanged)
    Q_PROPERTY(bool plexBusy READ plexBusy NOTIFY plexChanged)
    Q_PROPERTY(bool plexFailed READ plexFailed NOTIFY plexChanged)
    Q_PROPERTY(bool privacyAgreed READ privacyAgreed NOTIFY privacyChanged)

public:
    explicit LoginController(QObject *parent = nullptr);
    ~LoginController() override;

    LoginBloc &bloc() { return *m_bloc; }

    QString stateName() const;
    QString apiName() const;
    QString apiTitle() const;
    bool directMode() const { return m_bloc->state().directMode; }
    QString error() const { return m_bloc->state().error.value_or(QString()); }
    QString errorDetail() const { return m_bloc->state().errorDetail.value_or(QString()); }
    QStringList hosts() const;
    bool showsHostField() const;
    bool showsQcIdField() const;
    QStringList serverKinds() const;
    QVariantList plexServers() const;
    QString selectedPlexServer() const;
    bool plexBusy() const { return m_plexBusy; }
    bool plexFailed() const { return m_plexFailed; }
    bool privacyAgreed() const;

    // The answer of the privacy dialog, kept in the group "other".
    Q_INVOKABLE void setPrivacyAgreed(bool agreed);

    // The page appeared: the login starts over.
    Q_INVOKABLE void enterPage();
    // A kind chosen on the connect page (its value name, "subsonic" ...).
    Q_INVOKABLE void chooseKind(const QString &kind);
    // Back to the kind choice: the kind is cleared.
    Q_INVOKABLE void reselect();
    Q_INVOKABLE void setDirectMode(bool on);
    // Validates the texts; when they pass the login starts. Answers the rule texts of the
    // fields that refused ("host", "qcId", "username", "password"), empty when it started.
    Q_INVOKABLE QVariantMap login(
        const QString &host, const QString &qcId, const QString &username, const QString &password);
    // Relogin and the Back buttons: the form again, the kind kept.
    Q_INVOKABLE void backToForm();
    Q_INVOKABLE void submitCode(const QString &code);
    Q_INVOKABLE void loginWithAddress(const QString &url);
    Q_INVOKABLE void selectPlexServer(const QString &name);
    Q_INVOKABLE void connectPlexServer();
    // The success view's button: the app connects to the new server and goes home.
    Q_INVOKABLE void enterHome();

Q_SIGNALS:
    void stateChanged();
    void plexChanged();
    void privacyChanged();
    // A LoginUpdated with the state idle arrived (the form takes the focus).
    void formShown();

private:
    QCoro::Task<void> runPlexConnect();

    std::unique_ptr<LoginBloc> m_bloc;
    bool m_plexBusy = false;
    bool m_plexFailed = false;
};
