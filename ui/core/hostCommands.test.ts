// The typed map against the real command table behind the bridge: every name
// in the map is a command the host knows, wherever it is served.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startBridge, type BridgeHost } from "../../tests/support/bridgeHost";
import type { HostCommand } from "./hostCommands";

/** The window alone serves these; the bridge has no window, notifier or opener. */
const SERVED_BY_BRIDGE: Record<HostCommand, boolean> = {
  db_exec: true,
  db_run: true,
  db_all: true,
  db_first: true,
  db_transaction: true,
  db_begin: true,
  db_commit: true,
  db_rollback: true,
  installation_id: true,
  get_token: true,
  set_token: true,
  clear_token: true,
  http_fetch: true,
  http_fetch_cancel: true,
  notification_permission: false,
  request_notification_permission: false,
  notify: false,
  open_url: false,
  set_webview_zoom: false,
  window_start_dragging: false,
  window_toggle_maximize: false,
  window_destroy: false,
  window_present: false,
  export_folder_choose: true,
  export_folder_write: true,
  command_line_take: false,
  command_line_read: false,
  command_line_write: false,
  command_line_answer: false,
};

let host: BridgeHost;

beforeAll(() => {
  // Without a session bus the token commands reach no keyring, so nothing is cleared.
  const { DBUS_SESSION_BUS_ADDRESS: _, ...env } = process.env;
  host = startBridge(undefined, env);
});
afterAll(() => host.close());

/** The host's answer to the name, on a fresh database and without a keyring. */
async function answer(cmd: string): Promise<string> {
  try {
    await host.send(cmd, { "": null, sql: 1 });
    return "ok";
  } catch (reason) {
    return String(reason);
  }
}

describe("the host command map", () => {
  it.each(Object.entries(SERVED_BY_BRIDGE))(
    "names a command the host knows: %s",
    async (cmd, served) => {
      const reply = await answer(cmd);
      if (served) expect(reply).not.toMatch(/^unknown command/);
      else expect(reply).toBe(`unknown command: ${cmd}`);
    },
  );
});
