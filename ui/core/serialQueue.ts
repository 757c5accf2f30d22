// Starts tasks strictly one after another, in call order. A failing task
// rejects only its own caller; a task that never settles stops the queue.

export class SerialQueue {
  private tail: Promise<unknown> = Promise.resolve();

  run<T>(task: () => T | Promise<T>): Promise<T> {
    const next = this.tail.then(() => task());
    this.tail = next.then(
      () => undefined,
      () => undefined,
    );
    return next;
  }
}
