// Long messages across the page's channel in the real window: they are read off
// the window's thread and answered as short ones are, errors in words included,
// and a command that runs on the window's thread still runs there.
import { afterAll, beforeAll, expect, it } from "vitest";
import { startReadyApp, type AppSession } from "./appDriver";

let session: AppSession;

beforeAll(async () => {
  session = await startReadyApp();
});
afterAll(() => session?.close());

/** The channel's answer to this text, or "refused: …" with its error. */
function send(message: string): Promise<string> {
  return session.browser.executeAsync((sent: string, done: (text: string) => void) => {
    const channel = (
      window as unknown as {
        webkit: { messageHandlers: { tallyfern: { postMessage(m: string): Promise<string> } } };
      }
    ).webkit.messageHandlers.tallyfern;
    channel.postMessage(sent).then(done, (error: unknown) => done(`refused: ${String(error)}`));
  }, message);
}

const LONG = 200_000;

it("answers long requests as it answers short ones", async () => {
  const text = "naïve “quotes” \\ 😀 ".repeat(LONG / 20);
  for (const length of [10, LONG]) {
    const sql = "SELECT length(?) AS n, substr(?, 1, 12) AS head";
    const query = { cmd: "db_first", args: { sql, params: [text.slice(0, length), text] } };
    expect(JSON.parse(await send(JSON.stringify(query)))).toEqual({
      n: [...text.slice(0, length)].length, // SQLite counts characters, not UTF-16 units
      head: text.slice(0, 12),
    });
  }
  const surrogate = JSON.stringify({
    cmd: "db_first",
    args: { sql: "SELECT ? AS s", params: ["\ud800".padEnd(LONG, "x")] },
  });
  expect(JSON.parse(await send(surrogate)).s).toBe("\ufffd".padEnd(LONG, "x"));
});

it("refuses a long request it cannot read, in words", async () => {
  expect(await send(`{"cmd": "db_first", "args": {"sql": "${"x".repeat(LONG)}`)).toBe(
    "refused: Error: invalid request: not valid JSON",
  );
  const deep = `{"cmd": "db_first", "args": {"v": ${"[".repeat(LONG)}${"]".repeat(LONG)}}}`;
  expect(await send(deep)).toBe("refused: Error: invalid request: nested deeper than 64 levels");
  const unknown = JSON.stringify({ cmd: "no_such_command", args: { pad: "x".repeat(LONG) } });
  expect(await send(unknown)).toBe("refused: Error: unknown command: no_such_command");
});

it("runs a long call of a window command on the window's thread", async () => {
  const zoom = (level: number) =>
    JSON.stringify({ cmd: "set_webview_zoom", args: { zoom: level, pad: "x".repeat(LONG) } });
  expect(await send(zoom(1.5))).toBe("null");
  await session.browser.waitUntil(
    async () => (await session.browser.execute(() => window.innerWidth)) < 900,
    { timeout: 5000, timeoutMsg: "the zoom never reached the web view" },
  );
  expect(await send(zoom(1))).toBe("null");
});
