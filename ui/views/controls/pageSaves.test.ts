import { afterEach, describe, expect, it, vi } from "vitest";
import { flushAll, hasFailedSave, leave, register, setAsk, trackSave } from "./pageSaves";

const cleanups: (() => void)[] = [];
afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup();
  vi.useRealTimers();
});

function view(failed = false) {
  const entry = {
    failed: vi.fn(() => failed),
    flush: vi.fn(),
    discard: vi.fn(() => {
      failed = false;
    }),
  };
  cleanups.push(register(entry));
  return entry;
}

function deferred() {
  let resolve!: (value: boolean) => void;
  const promise = new Promise<boolean>((done) => (resolve = done));
  return { promise, resolve };
}

describe("leaving a page", () => {
  it("goes at once without an asker, or when no save failed", () => {
    const failed = view(true);
    const navigate = vi.fn();
    leave(navigate);
    expect(navigate).toHaveBeenCalledOnce();

    failed.discard();
    const ask = vi.fn();
    cleanups.push(setAsk(ask));
    leave(navigate);
    expect(ask).not.toHaveBeenCalled();
    expect(navigate).toHaveBeenCalledTimes(2);
  });

  it("asks first when a save failed, and discards only the failed views on going on", () => {
    const failed = view(true);
    const fine = view(false);
    let proceed: (() => void) | null = null;
    cleanups.push(setAsk((go) => (proceed = go)));
    const navigate = vi.fn();
    leave(navigate);
    expect(navigate).not.toHaveBeenCalled();
    proceed!();
    expect(failed.discard).toHaveBeenCalledOnce();
    expect(fine.discard).not.toHaveBeenCalled();
    expect(navigate).toHaveBeenCalledOnce();
    expect(hasFailedSave()).toBe(false);
  });

  it("removes an asker only while it is still the installed one", () => {
    view(true);
    const first = vi.fn();
    const removeFirst = setAsk(first);
    const second = vi.fn();
    cleanups.push(setAsk(second));
    removeFirst();
    leave(() => {});
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledOnce();
  });

  it("an unregistered view no longer counts", () => {
    const unregister = register({ failed: () => true, flush: () => {}, discard: () => {} });
    expect(hasFailedSave()).toBe(true);
    unregister();
    expect(hasFailedSave()).toBe(false);
  });
});

describe("flushing every page", () => {
  it("flushes every view, even past one that throws, and reports saved when nothing is pending", async () => {
    const broken = view();
    broken.flush.mockImplementation(() => {
      throw new Error("gone");
    });
    const other = view();
    expect(await flushAll()).toBe("saved");
    expect(other.flush).toHaveBeenCalledOnce();
  });

  it("waits for the saves a flush starts", async () => {
    const save = deferred();
    const entry = view();
    entry.flush.mockImplementation(() => void trackSave(save.promise));
    let outcome: string | null = null;
    void flushAll().then((result) => (outcome = result));
    await Promise.resolve();
    expect(outcome).toBeNull();
    save.resolve(true);
    await vi.waitFor(() => expect(outcome).toBe("saved"));
  });

  it("counts a failed save as settled", async () => {
    const save = Promise.reject(new Error("disk full"));
    void trackSave(save).catch(() => {});
    expect(await flushAll()).toBe("saved");
  });

  it("gives up on a slow save after the timeout", async () => {
    vi.useFakeTimers();
    const slow = deferred();
    void trackSave(slow.promise);
    const outcome = flushAll();
    await vi.advanceTimersByTimeAsync(1999);
    let result: string | null = null;
    void outcome.then((value) => (result = value));
    await vi.advanceTimersByTimeAsync(0);
    expect(result).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBe("timeout");
    slow.resolve(true);
  });
});
