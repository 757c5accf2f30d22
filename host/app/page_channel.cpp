#include "page_channel.h"

#include <utility>

#include "platform/platform.h"

namespace tallyfern {

namespace {

PageReply to_reply(const TextResult& result) {
    if (result.ok()) return {true, result.value().text};
    return {false, result.error()};
}

PageReply to_reply(const CommandResult& result) {
    if (result.ok()) {
        return {true,
                result.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
    }
    return {false, result.error()};
}

}  // namespace

PageChannel::PageChannel(const CommandTable& commands, WorkerPool& workers)
    : commands_(commands), workers_(workers) {}

void PageChannel::add_main_thread_command(const std::string& name, MainThreadCommand command) {
    main_thread_commands_[name] = std::move(command);
}

void PageChannel::receive(const std::string& message, ReplyCallback reply) {
    auto request = nlohmann::json::parse(message, nullptr, false);
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
        reply({false, "invalid message: expected {\"cmd\": text, \"args\": object}"});
        return;
    }
    std::string name = request["cmd"];
    nlohmann::json args = request.value("args", nlohmann::json::object());
    if (args.is_null()) args = nlohmann::json::object();

    if (auto it = main_thread_commands_.find(name); it != main_thread_commands_.end()) {
        reply(to_reply(it->second(args)));
        return;
    }
    // The job holds the table, not the channel: the pool drains its queue after the
    // channel is gone, while the table outlives both.
    workers_.post([&commands = commands_, name = std::move(name), args = std::move(args),
                   reply = std::move(reply)]() mutable {
        PageReply answer = to_reply(commands.call_text(name, args));
        platform::post_to_main_thread(
            [reply = std::move(reply), answer = std::move(answer)] { reply(answer); });
    });
}

}  // namespace tallyfern
