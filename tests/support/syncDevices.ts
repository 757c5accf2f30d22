// Devices for end-to-end sync tests: each is the real store over its own bridged
// database, syncing through the host's HTTP client to a real server on loopback.
import type { Locator, Page } from "playwright-core";
import { expect } from "vitest";
import { TodoStore } from "../../ui/app/todoStore";
import { until } from "../../ui/app/storeFakes";
import type { ChangeLog } from "../../ui/core/changeLog";
import type { HostInvoker } from "../../ui/core/hostInvoker";
import { openLocalDatabase } from "../../ui/core/localDatabase";
import type { State } from "../../ui/domain/entities";
import { saveServerUrl, saveToken } from "../../ui/sync/connection";
import { hostSyncRunner } from "../../ui/sync/hostSyncRunner";
import { startBridge, type BridgeHost } from "./bridgeHost";
import type { AppPage } from "./browser";
import { withMemoryTokens } from "./memoryTokens";
import { changeLog } from "./storedState";
import type { SyncServer } from "./syncServer";

export interface Device {
  store: TodoStore;
  bridge: BridgeHost;
  invoke: HostInvoker;
  log: ChangeLog;
  /** Unmounts the store and closes its bridge; the database file stays. */
  close(): Promise<void>;
}

export interface DeviceOptions {
  /** An existing database file; a fresh one in a folder of its own otherwise. */
  dbPath?: string;
  /** This device's clock. */
  now?: () => Date;
}

/** Opens devices and closes whatever is still open at the end of a test. */
export function deviceShelf() {
  const open = new Set<Device>();

  async function device(server: SyncServer, options: DeviceOptions = {}): Promise<Device> {
    const bridge = startBridge(options.dbPath);
    const invoke = withMemoryTokens(bridge.invoke);
    await saveToken(invoke, server.newToken());
    const store = new TodoStore({
      openLog: () => openLocalDatabase(invoke),
      createSyncRunner: hostSyncRunner(invoke),
      now: options.now,
    });
    const stop = store.mount();
    await until(() => store.getSnapshot().ready);
    const log = store.getSnapshot().log!;
    await saveServerUrl(log, server.url);
    const made: Device = {
      store,
      bridge,
      invoke,
      log,
      async close() {
        if (!open.delete(made)) return;
        stop();
        await bridge.close();
      },
    };
    open.add(made);
    return made;
  }

  async function closeAll() {
    for (const d of [...open]) await d.close();
  }

  return { device, closeAll };
}

export const snapshot = (d: Device) => d.store.getSnapshot();
export const state = (d: Device): State => snapshot(d).state;
export const titles = (d: Device) =>
  [...state(d).tasks.values()]
    .filter((t) => !t.deleted)
    .map((t) => t.title)
    .sort();
export const stamps = async (d: Device) => new Set((await d.log.all()).map((c) => c.hlc));

/** Connects an app in the browser to the server, as its settings do, and syncs it once. */
export async function connectApp({ page, host }: AppPage, server: SyncServer): Promise<void> {
  await saveToken(host.bridge.invoke, server.newToken());
  await saveServerUrl(await changeLog(host.bridge.invoke), server.url);
  await page.getByRole("button", { name: "Sync now" }).click();
}

/** Brings the app's window back into focus, which syncs, until shown is on the page once:
 * a sync asked for while another runs may be passed over. */
export async function focusUntilShown(page: Page, shown: Locator): Promise<void> {
  await expect
    .poll(
      async () => {
        await page.evaluate(() => window.dispatchEvent(new Event("focus")));
        return shown.count();
      },
      { timeout: 30000, interval: 1000 },
    )
    .toBe(1);
}

/** Syncs every device in turn until all hold the same changes (a sync asked for while
 * an automatic one runs may be skipped, so two rounds are not always enough). */
export async function settle(devices: Device[]) {
  for (let round = 0; round < 6; round++) {
    for (const d of devices) await d.store.actions.sync(true);
    if (round > 0 && (await sameChanges(devices))) return;
  }
}

/** Settles devices until read gives expected: another app's sync may still be on its way. */
export async function settleUntil<T>(devices: Device[], read: () => T, expected: T): Promise<void> {
  await expect
    .poll(
      async () => {
        await settle(devices);
        return read();
      },
      { timeout: 30000, interval: 500 },
    )
    .toBe(expected);
}

async function sameChanges(devices: Device[]): Promise<boolean> {
  const sets = await Promise.all(devices.map((d) => stamps(d)));
  return sets.every((set) => set.size === sets[0]!.size && [...set].every((h) => sets[0]!.has(h)));
}
