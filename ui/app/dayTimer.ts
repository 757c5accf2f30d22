// Fires just after each local midnight so that "today" moves on with the
// calendar; days of 23 or 25 hours are measured on the local calendar.
import { msToNextMidnight } from "../dates";

/** A second of slack so that the new day has surely begun. */
export const AFTER_MIDNIGHT_MS = 1000;

export class DayTimer {
  #handle: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly onNewDay: () => void,
    private readonly now: () => Date,
  ) {}

  /** Cancels any pending timer and aims at the next local midnight. */
  restart(): void {
    this.stop();
    this.#handle = setTimeout(
      () => {
        this.#handle = null;
        this.onNewDay();
        this.restart();
      },
      msToNextMidnight(this.now()) + AFTER_MIDNIGHT_MS,
    );
  }

  stop(): void {
    if (this.#handle !== null) clearTimeout(this.#handle);
    this.#handle = null;
  }
}
