// The unit of sync: one field change, as it travels and as it is stored in a stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyfern::sync {

// One field change as it travels: the value is kept as compact JSON text.
struct ChangeRecord {
    std::string hlc;
    std::string entity;
    std::string id;
    std::string field;
    std::string value_json;
};

// A change as stored in an account's stream, at its position in that stream.
struct StoredChange {
    std::int64_t seq = 0;
    ChangeRecord change;
    // A newer change of the same field stands in for it (see superseded.h): only its stamp is
    // kept, value_json is empty, and it is never sent.
    bool superseded = false;
};

// A stored change read in place, without copies: the views last only as long as the call that
// hands it over.
struct ChangeView {
    std::int64_t seq = 0;
    std::string_view hlc;
    std::string_view entity;
    std::string_view id;
    std::string_view field;
    std::string_view value_json;  // empty when superseded
    bool superseded = false;
};

}  // namespace tallyfern::sync
