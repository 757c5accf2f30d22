// Hybrid logical clock: stamps that order every change of every device.
import type { Change } from "./change";

export interface ParsedHlc {
  ms: number;
  counter: number;
  nodeId: string;
}

export interface HlcClock {
  /** A new stamp for a local change, greater than every stamp issued or received before. */
  tick(): string;
  /** Advances the clock past a stamp seen elsewhere (the log, the server). */
  receive(stamp: string): void;
}

const HLC_PATTERN = /^(\d{13})-(\d{4})-(.+)$/;
const MAX_COUNTER = 9999;
/** The largest milliseconds value that 13 digits can hold. */
const MAX_MS = 9_999_999_999_999;

export const CLOCK_EXHAUSTED_MESSAGE =
  "This device's clock has reached the latest time a change can carry (a change from far in " +
  "the future was received), so no more changes can be made.";

function describe(value: unknown): string {
  try {
    return String(value);
  } catch {
    // Objects without a prototype cannot be converted by String.
    return Object.prototype.toString.call(value);
  }
}

export function isValidHlc(value: unknown): value is string {
  return typeof value === "string" && HLC_PATTERN.test(value);
}

const DIGIT = "[0-9]";
// The pattern's "." takes any character but these line terminators.
const LINE_TERMINATORS = [10, 13, 0x2028, 0x2029];

/** The SQL condition that holds for the column exactly when isValidHlc holds for its value. */
export function wellFormedHlcSql(column: string): string {
  const glob = `${DIGIT.repeat(13)}-${DIGIT.repeat(4)}-?*`;
  return [
    `typeof(${column}) = 'text'`,
    `${column} GLOB '${glob}'`,
    ...LINE_TERMINATORS.map((code) => `instr(${column}, char(${code})) = 0`),
  ].join(" AND ");
}

export function parseHlc(value: unknown): ParsedHlc {
  const match = typeof value === "string" ? HLC_PATTERN.exec(value) : null;
  if (!match) throw new Error(`Invalid HLC: ${describe(value)}`);
  return { ms: Number(match[1]), counter: Number(match[2]), nodeId: match[3] };
}

export function formatHlc(ms: number, counter: number, nodeId: string): string {
  return `${String(ms).padStart(13, "0")}-${String(counter).padStart(4, "0")}-${nodeId}`;
}

export function compareHlc(a: unknown, b: unknown): -1 | 0 | 1 {
  const x = parseHlc(a);
  const y = parseHlc(b);
  if (x.ms !== y.ms) return x.ms < y.ms ? -1 : 1;
  if (x.counter !== y.counter) return x.counter < y.counter ? -1 : 1;
  if (x.nodeId !== y.nodeId) return x.nodeId < y.nodeId ? -1 : 1;
  return 0;
}

/**
 * Throws for a node id that could not make a well-formed stamp (empty, or
 * with a line break): every change stamped with it would be ignored.
 */
export function createHlcClock(nodeId: string, now: () => number = Date.now): HlcClock {
  if (!isValidHlc(formatHlc(0, 0, nodeId))) throw new Error(`Invalid HLC node id: ${nodeId}`);
  let last = 0;
  let counter = 0;
  const wallClock = () => Math.floor(now());

  return {
    tick() {
      const t = wallClock();
      let ms = last;
      let next = counter + 1;
      if (t > last) {
        ms = t;
        next = 0;
      }
      if (next > MAX_COUNTER) {
        ms += 1;
        next = 0;
      }
      // A stamp past 13 digits would be read by nobody: the change would be lost silently.
      if (ms > MAX_MS) throw new Error(CLOCK_EXHAUSTED_MESSAGE);
      last = ms;
      counter = next;
      return formatHlc(last, counter, nodeId);
    },

    receive(stamp) {
      const remote = parseHlc(stamp);
      const s = Math.max(wallClock(), last, remote.ms);
      if (s === last && s === remote.ms) counter = Math.max(counter, remote.counter);
      else if (s === remote.ms) counter = remote.counter;
      // The wall clock is ahead of both: the next tick in this millisecond gets counter 0.
      else if (s !== last) counter = -1;
      last = s;
    },
  };
}

/** Moves the clock past the greatest well-formed stamp in the log, if any. */
export async function seedClockFromLog(
  clock: HlcClock,
  log: { all(): Promise<readonly Change[]> },
): Promise<void> {
  let greatest: string | null = null;
  for (const change of await log.all()) {
    const stamp = change.hlc;
    // Plain text order equals clock order for well-formed stamps.
    if (isValidHlc(stamp) && (greatest === null || stamp > greatest)) greatest = stamp;
  }
  if (greatest !== null) clock.receive(greatest);
}
