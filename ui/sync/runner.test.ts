import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createSyncRunner } from "./runner";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(results: Array<"ok" | "fail" | "hang"> = []) {
  const runs: boolean[] = [];
  const errors: unknown[] = [];
  const finishers: Array<() => void> = [];
  const runner = createSyncRunner({
    debounceMs: 2000,
    run: (manual) => {
      runs.push(manual);
      const result = results.shift() ?? "ok";
      if (result === "fail") return Promise.reject(new Error("offline"));
      if (result === "hang") return new Promise<void>((done) => finishers.push(done));
      return Promise.resolve();
    },
    onError: (error) => errors.push(error),
  });
  return { runner, runs, errors, finish: () => finishers.shift()!() };
}

describe("sync runner", () => {
  it("runs once, two seconds after the last of many triggers", async () => {
    const { runner, runs } = setup();
    for (let i = 0; i < 10; i++) {
      if (i > 0) await vi.advanceTimersByTimeAsync(150);
      runner.trigger();
    }
    expect(runs).toEqual([]);
    await vi.advanceTimersByTimeAsync(1999);
    expect(runs).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(runs).toEqual([false]);
  });

  it("collapses requests during a run into one debounced, non-manual follow-up", async () => {
    const { runner, runs, finish } = setup(["hang"]);
    const first = runner.runNow(true);
    await runner.runNow(true);
    await runner.runNow(true);
    expect(runs).toEqual([true]);
    finish();
    await first;
    expect(runs).toEqual([true]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(runs).toEqual([true, false]);
    await vi.advanceTimersByTimeAsync(10000);
    expect(runs).toEqual([true, false]);
  });

  it("drops the pending request when the run fails and reports the error", async () => {
    const { runner, runs, errors } = setup(["fail"]);
    const first = runner.runNow();
    void runner.runNow();
    await expect(first).resolves.toBeUndefined();
    await vi.advanceTimersByTimeAsync(5000);
    expect(runs).toEqual([false]);
    expect(errors).toEqual([new Error("offline")]);
  });

  it("leaves a waiting debounce set when running now, and cancel drops it", async () => {
    const { runner, runs } = setup();
    runner.trigger();
    await runner.runNow(true);
    await vi.advanceTimersByTimeAsync(2000);
    expect(runs).toEqual([true, false]);

    runner.trigger();
    runner.cancel();
    await vi.advanceTimersByTimeAsync(5000);
    expect(runs).toEqual([true, false]);
  });
});
