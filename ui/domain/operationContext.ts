// What every domain operation works with: a fresh read of the state, new ids,
// the current time, and batches of clock-stamped changes to append.
import type { Change } from "../core/change";
import type { ChangeBatch } from "./changeBatch";
import type { State } from "./entities";

export interface OperationContext {
  state(): Promise<State>;
  newId(): string;
  /** The current moment as ISO-8601 UTC text with milliseconds. */
  timestamp(): string;
  batch(): ChangeBatch;
  /** Appends the batch as one transaction, even when it is empty. */
  append(changes: readonly Change[]): Promise<void>;
}

/** An operation that found nothing to change appends nothing. */
export async function write(context: OperationContext, batch: ChangeBatch): Promise<void> {
  if (!batch.isEmpty) await context.append(batch.changes);
}
