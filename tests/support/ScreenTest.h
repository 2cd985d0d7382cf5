#pragma once
// Helpers of the screen tests: finding a control by its name, typing into a
// text box and clicking a button, and checking that every prompt was expected.

#include "support/ScriptedPrompts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace veld::test
{

template <typename T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

inline void type(QWidget &w, const char *name, const QString &text)
{
    auto *e = child<QLineEdit>(w, name);
    e->clear();
    e->setFocus();
    e->insert(text); // key events carry ASCII only
}

inline void click(QWidget &w, const char *name)
{
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

} // namespace veld::test

// Fails the Qt test when a prompt was shown that nobody expected, or an expected one never came.
#define VERIFY_PROMPTS(prompts)                                                                                        \
    do {                                                                                                               \
        const QStringList problems_ = (prompts).problems();                                                            \
        QVERIFY2(problems_.isEmpty(), qPrintable(problems_.join('\n')));                                               \
    } while (false)
