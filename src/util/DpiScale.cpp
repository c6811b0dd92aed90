#include "DpiScale.h"

#include <atomic>

namespace rendo {
namespace {

std::atomic<int> g_screenDpi{96};

} // namespace

int ScaleToDpi(int value, int dpi1, int dpi2)
{
    if (dpi2 == 0) {
        dpi2 = ScreenDpi();
    }
    if (dpi1 == dpi2 || dpi2 == 0) {
        return value;
    }
    return static_cast<int>(static_cast<long long>(value) * dpi1 / dpi2);
}

int ScreenDpi()
{
    return g_screenDpi;
}

int ScaleFromDesign(int value)
{
    return ScaleToDpi(value, ScreenDpi(), 96);
}

void SetScreenDpi(int dpi)
{
    if (dpi > 0) {
        g_screenDpi = dpi;
    }
}

} // namespace rendo
