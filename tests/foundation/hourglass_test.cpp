#include "foundation/hourglass.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

std::optional<Qt::CursorShape> Shown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

}  // namespace

TEST(Hourglass, NestedHandlersRestoreInReverseOrder)
{
    QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    {
        const auto outer = ShowHourglass();
        {
            const auto inner = ShowHourglass();
            const auto shared = inner;
            EXPECT_EQ(Shown(), Qt::WaitCursor);
        }
        EXPECT_EQ(Shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(Shown(), Qt::PointingHandCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(Shown(), std::nullopt);
}
