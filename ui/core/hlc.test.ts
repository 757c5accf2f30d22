import { describe, expect, it } from "vitest";
import type { Change } from "./change";
import {
  CLOCK_EXHAUSTED_MESSAGE,
  compareHlc,
  createHlcClock,
  formatHlc,
  isValidHlc,
  parseHlc,
  seedClockFromLog,
} from "./hlc";

const NODE = "0f8b1c2e-3d4a-4b5c-8d6e-7f8091a2b3c4";
const T0 = 1_700_000_000_000;

/** A clock over a wall clock that the test moves by hand. */
function manualClock(start = T0, nodeId = NODE) {
  const wall = { now: start };
  return { wall, clock: createHlcClock(nodeId, () => wall.now) };
}

describe("parseHlc and formatHlc", () => {
  it("round-trips and keeps a dashed node id whole", () => {
    const stamp = formatHlc(T0, 3, NODE);
    expect(stamp).toBe(`${T0}-0003-${NODE}`);
    expect(parseHlc(stamp)).toEqual({ ms: T0, counter: 3, nodeId: NODE });
    expect(formatHlc(42, 0, "n")).toBe("0000000000042-0000-n");
  });

  it.each([
    ["123-0001-abc"],
    ["1700000000000-001-abc"],
    ["1700000000000-00001-abc"],
    ["1700000000000-0001-"],
    ["1700000000000-0001-a\nb"],
    ["x1700000000000-0001-abc"],
    [""],
  ])("refuses %j with its text in the message", (value) => {
    expect(() => parseHlc(value)).toThrow(new Error(`Invalid HLC: ${value}`));
    expect(isValidHlc(value)).toBe(false);
  });

  it.each([[null], [undefined], [42], [{ hlc: "x" }], [Object.create(null)]])(
    "refuses the non-text %o without isValidHlc throwing",
    (value) => {
      expect(isValidHlc(value)).toBe(false);
      expect(() => parseHlc(value)).toThrow(/^Invalid HLC: /);
    },
  );
});

describe("compareHlc", () => {
  it.each([
    [formatHlc(1, 9, "z"), formatHlc(2, 0, "a"), -1],
    [formatHlc(5, 2, "a"), formatHlc(5, 1, "z"), 1],
    [formatHlc(5, 1, "a"), formatHlc(5, 1, "b"), -1],
    [formatHlc(5, 1, "B"), formatHlc(5, 1, "a"), -1],
    [formatHlc(5, 1, NODE), formatHlc(5, 1, NODE), 0],
  ])("compares %s with %s as %i, the same as plain text order", (a, b, expected) => {
    expect(compareHlc(a, b)).toBe(expected);
    expect(Math.sign(a < b ? -1 : a > b ? 1 : 0)).toBe(expected);
  });

  it("throws on a malformed side", () => {
    expect(() => compareHlc(formatHlc(1, 0, "a"), "bad")).toThrow("Invalid HLC: bad");
  });
});

describe("createHlcClock", () => {
  it("starts from the wall clock and counts within one millisecond", () => {
    const { clock } = manualClock();
    expect(clock.tick()).toBe(formatHlc(T0, 0, NODE));
    expect(clock.tick()).toBe(formatHlc(T0, 1, NODE));
  });

  it("defaults to the system clock", () => {
    const before = Date.now();
    const { ms } = parseHlc(createHlcClock(NODE).tick());
    expect(ms).toBeGreaterThanOrEqual(before);
    expect(ms).toBeLessThanOrEqual(Date.now());
  });

  it("keeps counting when the wall clock moves back", () => {
    const { wall, clock } = manualClock();
    clock.tick();
    wall.now -= 5000;
    expect(clock.tick()).toBe(formatHlc(T0, 1, NODE));
    expect(clock.tick()).toBe(formatHlc(T0, 2, NODE));
    wall.now = T0 + 1;
    expect(clock.tick()).toBe(formatHlc(T0 + 1, 0, NODE));
  });

  it("issues 10,000 increasing stamps per millisecond, then runs ahead", () => {
    const { wall, clock } = manualClock();
    let previous = "";
    for (let i = 0; i <= 9999; i++) {
      const stamp = clock.tick();
      expect(stamp > previous).toBe(true);
      previous = stamp;
    }
    expect(previous).toBe(formatHlc(T0, 9999, NODE));
    expect(clock.tick()).toBe(formatHlc(T0 + 1, 0, NODE));
    // Still ahead of the wall clock until it catches up.
    wall.now = T0 + 1;
    expect(clock.tick()).toBe(formatHlc(T0 + 1, 1, NODE));
  });

  it("follows a received stamp far ahead of the wall clock", () => {
    const { clock } = manualClock();
    clock.receive(formatHlc(T0 + 60_000, 5, "remote"));
    expect(clock.tick()).toBe(formatHlc(T0 + 60_000, 6, NODE));
    const { clock: other } = manualClock();
    other.receive(formatHlc(9_999_999_999_998, 9999, "remote"));
    expect(other.tick()).toBe(formatHlc(9_999_999_999_999, 0, NODE));
  });

  it("refuses to tick past the largest stamp it can write, and stays there", () => {
    const clock = createHlcClock(NODE, () => T0);
    clock.receive(formatHlc(9_999_999_999_999, 9998, "remote"));
    expect(clock.tick()).toBe(formatHlc(9_999_999_999_999, 9999, NODE));
    expect(() => clock.tick()).toThrow(CLOCK_EXHAUSTED_MESSAGE);
    expect(() => clock.tick()).toThrow(CLOCK_EXHAUSTED_MESSAGE);
    const jumped = createHlcClock(NODE, () => T0);
    jumped.receive("9999999999999-9999-remote");
    expect(() => jumped.tick()).toThrow(CLOCK_EXHAUSTED_MESSAGE);
  });

  it("takes the greater counter when the received stamp shares the clock's millisecond", () => {
    const { clock } = manualClock();
    clock.tick();
    clock.tick();
    clock.receive(formatHlc(T0, 7, "remote"));
    expect(clock.tick()).toBe(formatHlc(T0, 8, NODE));
    clock.receive(formatHlc(T0, 2, "remote"));
    expect(clock.tick()).toBe(formatHlc(T0, 9, NODE));
  });

  it("ignores an older stamp, except that a moved wall clock restarts the counter", () => {
    const { wall, clock } = manualClock();
    clock.tick();
    clock.tick();
    clock.receive(formatHlc(T0 - 10, 50, "remote"));
    expect(clock.tick()).toBe(formatHlc(T0, 2, NODE));

    wall.now = T0 + 100;
    clock.receive(formatHlc(T0 - 10, 50, "remote"));
    expect(clock.tick()).toBe(formatHlc(T0 + 100, 0, NODE));
  });

  it("makes every later tick greater than anything received", () => {
    const { wall, clock } = manualClock();
    const received = [
      formatHlc(T0 + 5, 9999, "zzzz"),
      formatHlc(T0 + 5, 3, "a"),
      formatHlc(T0 - 1000, 0, "b"),
      formatHlc(T0 + 5, 9999, "~"),
    ];
    let greatest = "";
    for (const stamp of received) {
      clock.receive(stamp);
      if (stamp > greatest) greatest = stamp;
      const tick = clock.tick();
      expect(compareHlc(tick, greatest)).toBe(1);
      greatest = tick;
      wall.now -= 1;
    }
  });

  it("throws on a malformed received stamp and stays usable", () => {
    const { clock } = manualClock();
    expect(() => clock.receive("123-0001-abc")).toThrow("Invalid HLC: 123-0001-abc");
    expect(clock.tick()).toBe(formatHlc(T0, 0, NODE));
  });

  it.each([[""], ["line\nbreak"]])(
    "refuses the node id %j that could not make a valid stamp",
    (nodeId) => {
      expect(() => createHlcClock(nodeId)).toThrow(`Invalid HLC node id: ${nodeId}`);
    },
  );
});

describe("seedClockFromLog", () => {
  const change = (hlc: string): Change => ({
    entity: "task",
    id: "t",
    field: "title",
    value: "x",
    hlc,
  });

  it("receives the greatest well-formed stamp and skips malformed ones", async () => {
    const { clock } = manualClock();
    const log = {
      all: async () => [
        change(formatHlc(T0 + 10, 4, "b")),
        change("9999999999999999-bad"),
        change(formatHlc(T0 + 10, 4, "a")),
        change(formatHlc(T0 - 10, 0, "c")),
        { ...change(""), hlc: 7 as unknown as string },
      ],
    };
    await seedClockFromLog(clock, log);
    expect(clock.tick()).toBe(formatHlc(T0 + 10, 5, NODE));
  });

  it("leaves a clock over an empty or unusable log on the wall clock", async () => {
    const { clock } = manualClock();
    await seedClockFromLog(clock, { all: async () => [change("nope")] });
    expect(clock.tick()).toBe(formatHlc(T0, 0, NODE));
  });
});
