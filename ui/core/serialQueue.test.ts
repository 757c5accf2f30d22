import { describe, expect, it } from "vitest";
import { SerialQueue } from "./serialQueue";

describe("SerialQueue", () => {
  it("runs tasks one after another and reports a failure only to its caller", async () => {
    const queue = new SerialQueue();
    const events: string[] = [];
    let failSecond!: (e: Error) => void;

    const first = queue.run(async () => {
      events.push("1 start");
      await Promise.resolve();
      events.push("1 end");
      return 1;
    });
    const second = queue.run(() => {
      events.push("2 start");
      return new Promise((_, reject) => (failSecond = reject));
    });
    const third = queue.run(() => {
      events.push("3 start");
      return 3;
    });

    await expect(first).resolves.toBe(1);
    await new Promise((r) => setTimeout(r, 5));
    expect(events).toEqual(["1 start", "1 end", "2 start"]);

    failSecond(new Error("boom"));
    await expect(second).rejects.toThrow("boom");
    await expect(third).resolves.toBe(3);
    expect(events).toEqual(["1 start", "1 end", "2 start", "3 start"]);
  });

  it("turns a task that throws synchronously into a rejection and goes on", async () => {
    const queue = new SerialQueue();
    const failing = queue.run(() => {
      throw new Error("sync");
    });
    await expect(failing).rejects.toThrow("sync");
    await expect(queue.run(() => "next")).resolves.toBe("next");
  });

  it("never starts a task queued behind one that never settles", async () => {
    const queue = new SerialQueue();
    void queue.run(() => new Promise(() => undefined));
    let started = false;
    void queue.run(() => {
      started = true;
    });
    await new Promise((r) => setTimeout(r, 20));
    expect(started).toBe(false);
  });
});
