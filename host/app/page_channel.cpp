#include "page_channel.h"

#include <string>
#include <utility>

#include "request.h"

namespace tallyfern::app {

namespace {

// Reading a long message as JSON takes a while (about a millisecond for a long page's write):
// it is read on a worker, so the window's thread stays free for input and drawing meanwhile.
constexpr std::size_t kLongMessage = 64 * 1024;

platform::PageReply to_reply(core::TextResult&& result) {
    if (result.ok()) return {true, std::move(result.value().text)};
    return {false, result.error()};
}

void reply_on_main_thread(platform::ReplyCallback reply, platform::PageReply answer) {
    platform::post_to_main_thread(
        [reply = std::move(reply), answer = std::move(answer)] { reply(answer); });
}

// Runs a call that asks for a worker, on this worker; the reply goes to the main thread.
void answer_here(const core::CommandTable& commands, const core::Call& call,
                 platform::ReplyCallback reply) {
    reply_on_main_thread(std::move(reply), to_reply(commands.call_text(call.cmd, call.args)));
}

// A long message, read on a worker: its call runs there too, or on the main thread when
// its command asks for that.
void answer_long(const core::CommandTable& commands, std::string_view message,
                 platform::ReplyCallback reply) {
    auto request = core::parse_request(message);
    if (!request.call.ok()) {
        reply_on_main_thread(std::move(reply), {false, request.call.error()});
        return;
    }
    auto& call = request.call.value();
    if (commands.runs(call.cmd) != core::Runs::on_main_thread) {
        answer_here(commands, call, std::move(reply));
        return;
    }
    platform::post_to_main_thread([&commands, call = std::move(call), reply = std::move(reply)] {
        reply(to_reply(commands.call_text(call.cmd, call.args)));
    });
}

}  // namespace

PageChannel::PageChannel(const core::CommandTable& commands, core::WorkerPool& workers)
    : commands_(commands), workers_(workers) {}

// The jobs hold the table, not the channel: the pool drains its queue after the channel is
// gone, while the table outlives both.
void PageChannel::receive(std::string_view message, platform::ReplyCallback reply) {
    if (message.size() >= kLongMessage) {
        workers_.post([&commands = commands_, text = std::string(message),
                       reply = std::move(reply)] { answer_long(commands, text, reply); });
        return;
    }
    auto request = core::parse_request(message);
    if (!request.call.ok()) {
        reply({false, request.call.error()});
        return;
    }
    auto& call = request.call.value();
    if (commands_.runs(call.cmd) == core::Runs::on_main_thread) {
        reply(to_reply(commands_.call_text(call.cmd, call.args)));
        return;
    }
    workers_.post([&commands = commands_, call = std::move(call), reply = std::move(reply)] {
        answer_here(commands, call, reply);
    });
}

}  // namespace tallyfern::app
