// What a database holds, read back through the host's own command table.
import { openChangeLog, type ChangeLog } from "../../ui/core/changeLog";
import { DatabaseClient } from "../../ui/core/dbClient";
import type { HostInvoker } from "../../ui/core/hostInvoker";
import type { State } from "../../ui/domain/entities";
import { seedChanges, stateOf, type Seed } from "../../ui/domain/testing/states";
import { startBridge } from "./bridgeHost";

export function changeLog(invoke: HostInvoker): Promise<ChangeLog> {
  return openChangeLog(new DatabaseClient(invoke));
}

/** The state every stored change builds. */
export async function storedState(invoke: HostInvoker): Promise<State> {
  return stateOf(await (await changeLog(invoke)).all());
}

/** Stores the seed's records, as if written on another device. */
export async function storeSeed(invoke: HostInvoker, seed: Seed): Promise<void> {
  await (await changeLog(invoke)).append(seedChanges(seed));
}

/** Runs `run` against a database file through a bridge of its own, closed after. */
export async function withDatabase<T>(
  dbPath: string,
  run: (invoke: HostInvoker) => Promise<T>,
): Promise<T> {
  const bridge = startBridge(dbPath);
  try {
    return await run(bridge.invoke);
  } finally {
    await bridge.close();
  }
}
