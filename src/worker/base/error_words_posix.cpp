/*
 * Words an error code by asking its own category.
 */
#include "worker/base/error.h"
#include "worker/base/error_words.h"

namespace pixhaul::worker {

std::string systemMessage(const std::error_code& ec) { return ec.message(); }

}  // namespace pixhaul::worker
