// The changes of one operation. Each takes its own clock tick as it is made, so
// the stamps of a batch increase in the order in which the operation lists them.
import type { Change, EntityKind, JsonValue } from "../core/change";
import type { HlcClock } from "../core/hlc";

export class ChangeBatch {
  readonly changes: Change[] = [];

  constructor(private readonly clock: HlcClock) {}

  /** The value is stored as JSON; callers pass records of the entity tables. */
  set(entity: EntityKind, id: string, field: string, value: unknown): this {
    this.changes.push({ entity, id, field, value: value as JsonValue, hlc: this.clock.tick() });
    return this;
  }

  get isEmpty(): boolean {
    return this.changes.length === 0;
  }
}
