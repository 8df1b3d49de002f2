#pragma once
// Whether a test program runs under Wine rather than on Windows itself or natively. A few
// window checks measure pixels that follow the fonts, and the offscreen platform under Wine
// lays text out with other metrics than Windows or Linux give.

namespace pixhaul::testing {

bool underWine();

}  // namespace pixhaul::testing
