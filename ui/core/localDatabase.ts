// Opens this device's database through the host: the store's entry to storage.

import { openChangeLog, type ChangeLog } from "./changeLog";
import { DatabaseClient } from "./dbClient";
import type { HostInvoker } from "./hostInvoker";

export function openLocalDatabase(invoke?: HostInvoker): Promise<ChangeLog> {
  return openChangeLog(new DatabaseClient(invoke));
}
