/*
 * Detects a CI run from the environment, and fails whichever framework, GoogleTest or Qt Test, has
 * a test running.
 */
#include "support/Requirements.h"

#include <QTest>

namespace veld::test
{

bool underCi()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    // Trimmed and lower-cased first: " False " counts as not CI, but "0" counts as CI.
    return !ci.isEmpty() && ci != "false";
}

void failRunningTest(const QByteArray &text)
{
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << text.constData();
    } else if (QTest::currentTestFunction()) {
        if (!QTest::currentTestFailed())
            QTest::qFail(text.constData(), __FILE__, __LINE__);
    } else {
        qFatal("%s", text.constData());
    }
}

} // namespace veld::test
