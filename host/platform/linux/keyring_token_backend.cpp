#include "keyring_token_backend.h"

#include <libsecret/secret.h>

#include "platform/platform.h"

namespace tallyfern::platform::linux_desktop {

using namespace core;

namespace {

constexpr const char* kService = "dev.tallyfern.desktop";
constexpr const char* kAccount = "sync-token";
constexpr const char* kLabel = "Tallyfern sync token";

const SecretSchema* token_schema() {
    static const SecretSchema schema = {
        "dev.tallyfern.desktop.SyncToken",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// The attributes that name the item; the table borrows the constant strings.
GHashTable* token_attributes() {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(kService));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(kAccount));
    return attributes;
}

// Every failure drops the platform's detail: it is neither shown nor logged.
class KeyringItem final : public TokenItem {
  public:
    explicit KeyringItem(SecretService* service)
        : service_(service), attributes_(token_attributes()) {}
    KeyringItem(const KeyringItem&) = delete;
    KeyringItem& operator=(const KeyringItem&) = delete;
    ~KeyringItem() override {
        g_hash_table_unref(attributes_);
        g_object_unref(service_);
    }

    ItemSecret read() override {
        GError* error = nullptr;
        SecretValue* value =
            secret_service_lookup_sync(service_, token_schema(), attributes_, nullptr, &error);
        if (error != nullptr) {
            g_error_free(error);
            return {ItemStatus::failed, {}};
        }
        if (value == nullptr) return {ItemStatus::missing, {}};
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        ItemSecret found{ItemStatus::done, std::string(bytes, length)};
        secret_value_unref(value);
        return found;
    }

    bool write(std::string_view secret) override {
        // An explicit length: the token reaches the store byte for byte, NULs included.
        SecretValue* value =
            secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
        GError* error = nullptr;
        // Items with the same attributes in the collection are replaced, not duplicated.
        const gboolean stored =
            secret_service_store_sync(service_, token_schema(), attributes_,
                                      SECRET_COLLECTION_DEFAULT, kLabel, value, nullptr, &error);
        secret_value_unref(value);
        if (error != nullptr) g_error_free(error);
        return stored != FALSE;
    }

    ItemStatus remove() override {
        GError* error = nullptr;
        const gboolean removed =
            secret_service_clear_sync(service_, token_schema(), attributes_, nullptr, &error);
        if (error != nullptr) {
            g_error_free(error);
            return ItemStatus::failed;
        }
        return removed != FALSE ? ItemStatus::done : ItemStatus::missing;
    }

  private:
    SecretService* service_;
    GHashTable* attributes_;
};

}  // namespace

std::string KeyringTokenBackend::store_name() const { return "the keyring"; }

std::unique_ptr<TokenItem> KeyringTokenBackend::open() {
    GError* error = nullptr;
    // A proxy of our own rather than libsecret's shared one: each command meets the service
    // as it is now, even after the keyring daemon restarted.
    SecretService* service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                      SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (service == nullptr) {
        if (error != nullptr) g_error_free(error);
        return nullptr;
    }
    return std::make_unique<KeyringItem>(service);
}

}  // namespace tallyfern::platform::linux_desktop

namespace tallyfern::platform {

std::unique_ptr<core::TokenBackend> make_token_store() {
    return std::make_unique<linux_desktop::KeyringTokenBackend>();
}

}  // namespace tallyfern::platform
