#pragma once

#include <QtGlobal>

#include <memory>

/// The busy cursor of a long operation, shown for as long as the handler lives. Handlers nest: when an inner one
/// goes the busy cursor stays, and when the outer one goes the cursor that was shown before it returns.
class HourglassHandler {
public:
    HourglassHandler();
    ~HourglassHandler();
    Q_DISABLE_COPY_MOVE(HourglassHandler)

private:
    bool m_shown;
};

/// Keep the result for the length of the operation:
///
///     const auto hourglass = ShowHourglass();
[[nodiscard]] std::shared_ptr<HourglassHandler> ShowHourglass();
