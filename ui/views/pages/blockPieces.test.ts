import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PageBlock } from "../../domain/pageDocument";
import { BlockPieces, FIRST_PIECE, PIECE } from "./blockPieces";

const blocks = (count: number, from = 0): PageBlock[] =>
  Array.from({ length: count }, (_, i) => ({ id: `b${from + i}` }));
const ids = (list: readonly PageBlock[]) => list.map((block) => String(block.id));

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

describe("a long document in pieces", () => {
  it("starts with the first screenfuls and appends the rest in order, a piece at a time", () => {
    const all = blocks(FIRST_PIECE + PIECE + 5);
    const pieces = new BlockPieces(all);
    const appended: string[][] = [];
    expect(ids(pieces.first)).toEqual(ids(all.slice(0, FIRST_PIECE)));
    pieces.feed((piece) => appended.push(ids(piece)));
    expect(appended).toEqual([]);

    vi.advanceTimersToNextTimer();
    expect(appended).toEqual([ids(all.slice(FIRST_PIECE, FIRST_PIECE + PIECE))]);
    expect(ids(pieces.rest)).toEqual(ids(all.slice(FIRST_PIECE + PIECE)));
    vi.runAllTimers();
    expect(appended.flat()).toEqual(ids(all.slice(FIRST_PIECE)));
    expect(pieces.rest).toEqual([]);
  });

  it("keeps what is still to come when stopped or when a piece fails", () => {
    const all = blocks(FIRST_PIECE + 2 * PIECE);
    const pieces = new BlockPieces(all);
    const stop = pieces.feed(() => {
      throw new Error("the editor went away");
    });
    expect(() => vi.advanceTimersToNextTimer()).toThrow();
    expect(ids(pieces.rest)).toEqual(ids(all.slice(FIRST_PIECE)));
    stop();
    vi.runAllTimers();
    expect(ids(pieces.rest)).toEqual(ids(all.slice(FIRST_PIECE)));
  });

  it("hands over everything still to come at once when asked", () => {
    const all = blocks(FIRST_PIECE + 3 * PIECE);
    const pieces = new BlockPieces(all);
    const appended: string[][] = [];
    pieces.finish();
    expect(appended).toEqual([]);
    pieces.feed((piece) => appended.push(ids(piece)));
    vi.advanceTimersToNextTimer();
    pieces.finish();
    expect(appended.flat()).toEqual(ids(all.slice(FIRST_PIECE)));
    expect(pieces.rest).toEqual([]);
    vi.runAllTimers();
    expect(appended).toHaveLength(2);
  });

  it("starts over with another document", () => {
    const pieces = new BlockPieces(blocks(FIRST_PIECE + 10));
    const appended: string[] = [];
    pieces.feed((piece) => appended.push(...ids(piece)));
    const other = blocks(FIRST_PIECE + 3, 1000);
    expect(ids(pieces.reset(other))).toEqual(ids(other.slice(0, FIRST_PIECE)));
    vi.runAllTimers();
    expect(appended).toEqual(ids(other.slice(FIRST_PIECE)));
    expect(pieces.reset(blocks(2))).toHaveLength(2);
    expect(pieces.rest).toEqual([]);
  });

  it("tells once all is in: after the last piece, after handing over the rest, after a reset", () => {
    const pieces = new BlockPieces(blocks(FIRST_PIECE + PIECE + 1));
    const done = vi.fn();
    pieces.feed(() => undefined, done);
    vi.advanceTimersToNextTimer();
    expect(done).not.toHaveBeenCalled();
    vi.runAllTimers();
    expect(done).toHaveBeenCalledTimes(1);

    pieces.reset(blocks(FIRST_PIECE + 3 * PIECE));
    vi.advanceTimersToNextTimer();
    pieces.finish();
    expect(done).toHaveBeenCalledTimes(1);
    vi.runAllTimers();
    expect(done).toHaveBeenCalledTimes(2);

    const stop = pieces.feed(() => undefined, done);
    stop();
    vi.runAllTimers();
    expect(done).toHaveBeenCalledTimes(2);
  });
});
