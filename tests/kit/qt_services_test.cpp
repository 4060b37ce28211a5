#include "kit/qt_services.h"

#include <QTest>
#include <QTimer>

#include "support/test_support.h"

namespace quillary {
namespace {

// A described delay never comes early: the timer behind it is a precise one, owned by the
// context, and gone with it.
TEST(QtServices, SingleShotIsPreciseAndEndsWithItsContext) {
    QtServices services;
    auto context = std::make_unique<QObject>();
    int calls = 0;
    services.singleShot(context.get(), 2000, [&calls] { ++calls; });
    const QList<QTimer*> timers = context->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers[0]->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(timers[0]->interval(), 2000);
    EXPECT_TRUE(timers[0]->isSingleShot());
    context.reset();

    context = std::make_unique<QObject>();
    services.singleShot(context.get(), 0, [&calls] { ++calls; });
    QTRY_COMPARE(calls, 1);
    QTRY_VERIFY(context->findChildren<QTimer*>().isEmpty());
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace quillary
