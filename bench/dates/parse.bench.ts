// Quick-add parsing speed: typical lines, and long lines to show the parse grows linearly.
// Run: npx vitest bench --run --root . bench/dates

import { bench, describe } from "vitest";
import { parseQuickAdd } from "../../ui/dates";
import { testRandom } from "../../ui/dates/testRandom";

const NOW = new Date(2025, 0, 15, 10, 0);
const PROJECTS = [
  { id: "work", name: "Work" },
  { id: "home", name: "Home" },
  { id: "errands", name: "Errands" },
];

const TYPICAL_LINES = [
  "buy milk tomorrow",
  "call mom friday 5pm",
  "report #work p1 every monday",
  "X P2 #Home TODAY",
  "pay rent every 31st",
  "standup every weekday 9:30-9:45",
  "every! 2 weeks water plants",
  "dentist jan 28 at 10:15am #errands",
  "renew passport 2025-03-01 p2",
  "read chapter 4 of the book",
  "team sync next week 14:00-15:00 #Work",
  "x 9-5pm",
];

const LONG_LINE_WORDS = [
  "every",
  "every!",
  "#",
  "#work",
  "#x1",
  "word",
  "plan",
  "2025",
  "12",
  "7",
  "31st",
  "9:30",
  "-",
  "at",
  "jan",
  "monday",
  "p",
  "p9",
  "x1",
  "15th",
  "2025-02-30",
  "5",
  "days",
  "week",
];

/** A line of mixed words, digits, tags and "every" of exactly `length` characters. */
function longLine(length: number): string {
  const random = testRandom(length);
  const words: string[] = [];
  let size = 0;
  while (size < length) {
    const word = random.pick(LONG_LINE_WORDS);
    words.push(word);
    size += word.length + 1;
  }
  return words.join(" ").slice(0, length);
}

describe("parseQuickAdd, typical lines", () => {
  let next = 0;
  bench("one typical line (rotating over 12)", () => {
    parseQuickAdd(TYPICAL_LINES[next++ % TYPICAL_LINES.length], NOW, PROJECTS);
  });
});

describe("parseQuickAdd, long lines", () => {
  for (const length of [10_000, 30_000, 100_000]) {
    const line = longLine(length);
    bench(`${length.toLocaleString("en")} characters`, () => {
      parseQuickAdd(line, NOW, PROJECTS);
    });
  }
});

describe("parseQuickAdd, repetitive 100,000-character lines", () => {
  const lines: Record<string, string> = {
    "every ": "every ".repeat(16_667).slice(0, 100_000),
    digits: "1234567890".repeat(10_000),
    "1-1-": "1-1-".repeat(25_000),
    "#": "#".repeat(100_000),
    spaces: `a${" ".repeat(99_998)}b`,
    "every 1…1": `every ${"1".repeat(99_994)}`,
  };
  for (const [name, line] of Object.entries(lines)) {
    bench(name, () => {
      parseQuickAdd(line, NOW, PROJECTS);
    });
  }
});
