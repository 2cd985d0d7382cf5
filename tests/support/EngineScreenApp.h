#pragma once
// An application state connected as SHOP to a new embedded database: what the
// tests over the engine start from. Header only, since the support library
// does not link the engine.

#include "engine/EngineSessionFactory.h"
#include "support/FakeServices.h"
#include "support/QuickPasswords.h"

namespace veld::test
{

// Connects `app` as SHOP (password "secret") to a new embedded database
// `fileName` in its program folder; a null session when the engine refuses.
// The factory returned must outlive the connection.
inline std::unique_ptr<SessionFactory> ConnectNewEngineDatabase(TestApp &app, const QString &fileName)
{
    const QString path = app.folder.file(fileName);
    engine::createDatabase(path, "SHOP", "secret", veld::test::kQuickPasswords);
    std::unique_ptr<SessionFactory> factory =
        engine::makeSessionFactory(app.folder.path(), veld::test::kQuickPasswords);
    app.state.db.session = factory->CreateSession("embedded:" + path);
    if (app.state.db.session)
        app.state.db.database = app.state.db.session->DbOpenDatabase("embedded:" + path, "shop/secret", 0);
    return factory;
}

// For the screen tests: logged in as SHOP, the connection released when the
// struct goes.
struct EngineScreenApp {
    EngineScreenApp()
    {
        factory = ConnectNewEngineDatabase(app, QStringLiteral("screens.db"));
        app.state.connection.LoginUser = QStringLiteral("SHOP");
    }
    ~EngineScreenApp() { app.state.db.releaseAll(); }
    EngineScreenApp(const EngineScreenApp &) = delete;
    EngineScreenApp &operator=(const EngineScreenApp &) = delete;

    // Throws DbError when the statement fails.
    void exec(const QString &sql) { app.state.db.database->DbExecuteSQL(sql); }

    TestApp app;
    std::unique_ptr<SessionFactory> factory;
};

} // namespace veld::test
