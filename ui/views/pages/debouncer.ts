// Runs an action once a burst of calls has paused.

export class Debouncer {
  readonly #action: () => void;
  readonly #delayMs: number;
  #timer: ReturnType<typeof setTimeout> | null = null;

  constructor(action: () => void, delayMs: number) {
    this.#action = action;
    this.#delayMs = delayMs;
  }

  get pending(): boolean {
    return this.#timer !== null;
  }

  schedule(): void {
    this.cancel();
    this.#timer = setTimeout(() => {
      this.#timer = null;
      this.#action();
    }, this.#delayMs);
  }

  /** Runs the action now if it is waiting. */
  flush(): void {
    if (this.#timer === null) return;
    this.cancel();
    this.#action();
  }

  cancel(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
  }
}
