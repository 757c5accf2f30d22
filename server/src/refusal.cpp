/*
 * Builds a refusal's JSON body; `reason` replaces any such member of the details.
 */
#include "refusal.h"

namespace tallyfern::sync {

std::string Refusal::body() const {
    nlohmann::json body = details;
    body["reason"] = reason;
    return body.dump();
}

}  // namespace tallyfern::sync
