#include <QTest>
class DataScreensTest : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(DataScreensTest)
#include "DataScreensTest.moc"
