// Search index speed and size over 20,000 tasks, 300 projects and 1,000 pages:
// building it, one query per keystroke, and catching up after one edit. Each
// query is timed, interleaved, against two references: a plain scan of the same
// records for the same text, and MiniSearch's own search over the same words
// with the same options, which builds and sorts a result for every match.
// Figures only; nothing here passes or fails.
// Run: node --expose-gc --import tsx bench/search/search.ts

import MiniSearch from "minisearch";
import { Materializer } from "../../ui/domain/materializer";
import { seededRandom } from "../../ui/domain/testing/random";
import { changesOf, seedChanges, stamper } from "../../ui/domain/testing/states";
import { SearchIndex } from "../../ui/views/search/searchIndex";

const TASKS = 20_000;
const PROJECTS = 300;
const PAGES = 1_000;
const RUNS = 7;
const LIMIT = 12;
/** A few very common words, then a long tail of made-up ones, drawn with Zipf frequencies. */
const COMMON = [
  "call",
  "buy",
  "email",
  "plan",
  "review",
  "fix",
  "write",
  "book",
  "pay",
  "read",
  "kitchen",
  "plumber",
  "invoice",
  "garden",
  "quarterly",
  "report",
  "dentist",
  "birthday",
  "renew",
  "passport",
  "insurance",
  "groceries",
  "meeting",
  "budget",
  "draft",
  "slides",
  "ticket",
  "holiday",
  "car",
  "tax",
];
const SYLLABLES = ["ka", "lo", "mi", "ter", "san", "vo", "ri", "pel", "dun", "ast", "or", "qui"];

const random = seededRandom(20_000);
const tail = Array.from(
  { length: 3_000 },
  () =>
    random.pick(SYLLABLES) +
    random.pick(SYLLABLES) +
    (random.chance(0.5) ? random.pick(SYLLABLES) : ""),
);
const WORDS = [...COMMON, ...tail];
const weights = WORDS.map((_, rank) => 1 / (rank + 1));
const total = weights.reduce((sum, weight) => sum + weight, 0);
function word(): string {
  let left = random.next() * total;
  for (let rank = 0; rank < WORDS.length; rank++) {
    left -= weights[rank];
    if (left <= 0) return WORDS[rank];
  }
  return WORDS[0];
}
const phrase = (length: number) => Array.from({ length }, word).join(" ");

function seed() {
  const projects = Array.from({ length: PROJECTS }, (_, i) => ({
    id: `project-${i}`,
    name: phrase(1 + (i % 2)),
  }));
  const tasks = Array.from({ length: TASKS }, (_, i) => ({
    id: `task-${i}`,
    title: phrase(3 + (i % 4)),
    projectId: i % 4 === 0 ? null : `project-${i % PROJECTS}`,
    ...(i % 3 === 0 ? { description: `${phrase(12)}. ${phrase(8)}.` } : {}),
    ...(i % 5 === 0 ? { completedAt: "2025-01-01T00:00:00.000Z" } : {}),
  }));
  const pages = Array.from({ length: PAGES }, (_, i) => ({ id: `page-${i}`, title: phrase(2) }));
  return { projects, tasks, pages };
}

const materializer = new Materializer();
const stamp = stamper("bench");
materializer.add(seedChanges(seed(), stamp));
const state = materializer.state();

/** The reference: every record's words, scanned for the query's words as prefixes. */
const records = [
  ...[...state.tasks.values()].map((t) => `${t.title} ${t.description}`.toLowerCase()),
  ...[...state.projects.values()].map((p) => p.name.toLowerCase()),
  ...[...state.pages.values()].map((p) => p.title.toLowerCase()),
];
const library = new MiniSearch({
  fields: ["title", "description"],
  searchOptions: {
    prefix: (term: string, position: number, terms: string[]) =>
      position === terms.length - 1 && term.length > 1,
    combineWith: "AND",
    boost: { title: 3 },
  },
});
library.addAll([
  ...[...state.tasks.values()].map((t) => ({
    id: t.id,
    title: t.title,
    description: t.description,
  })),
  ...[...state.projects.values()].map((p) => ({ id: p.id, title: p.name, description: "" })),
  ...[...state.pages.values()].map((p) => ({ id: p.id, title: p.title, description: "" })),
]);

function scan(query: string): number {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  let found = 0;
  for (const text of records) {
    if (words.every((word) => text.includes(word))) found++;
  }
  return found;
}

const time = (run: () => unknown) => {
  const start = performance.now();
  run();
  return performance.now() - start;
};
const gc = () => (globalThis as { gc?: () => void }).gc?.();
const heap = () => {
  gc();
  return process.memoryUsage().heapUsed;
};

function summary(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const round = (n: number) => Math.round(n * 100) / 100;
  return { median: round(at(0.5)), p99: round(at(0.99)), max: round(sorted.at(-1)!) };
}

const builds: number[] = [];
let memory = 0;
let index = new SearchIndex();
for (let run = 0; run < RUNS; run++) {
  const before = heap();
  const fresh = new SearchIndex();
  builds.push(time(() => fresh.update(state)));
  memory = heap() - before;
  index = fresh;
}

const typed = ["plumber kitchen", "quarterly report draft", "renew passport", "call about tax"];
const queries: number[] = [];
const scans: number[] = [];
const searches: number[] = [];
const byQuery = new Map<string, number[]>();
for (let run = 0; run < RUNS; run++) {
  for (const line of typed) {
    for (let end = 1; end <= line.length; end++) {
      const query = line.slice(0, end);
      const took = time(() => index.search(query, LIMIT));
      queries.push(took);
      byQuery.set(query, [...(byQuery.get(query) ?? []), took]);
      scans.push(time(() => scan(query)));
      searches.push(time(() => library.search(query).slice(0, LIMIT)));
    }
  }
}

const updates: number[] = [];
const afterEdits: number[] = [];
for (let run = 0; run < 50; run++) {
  materializer.add(changesOf("task", { id: `task-${run}`, title: `${phrase(3)} edited` }, stamp));
  const next = materializer.state();
  updates.push(time(() => index.update(next)));
  // The first query after a change copies the field lengths again.
  afterEdits.push(time(() => index.search("call", LIMIT)));
}

const median = (values: number[]) => summary(values).median;
console.log(`${TASKS} tasks, ${PROJECTS} projects, ${PAGES} pages (${index.size} indexed):`);
console.log("  build the index (ms):          ", summary(builds));
console.log("  index heap (MB):               ", Math.round((memory / 1e6) * 10) / 10);
console.log("  one keystroke's query (ms):    ", summary(queries));
console.log("  plain scan, same queries (ms): ", summary(scans));
console.log(
  "  query / scan, medians:         ",
  Math.round((median(queries) / median(scans)) * 100) / 100,
);
console.log("  MiniSearch's search (ms):      ", summary(searches));
console.log(
  "  query / MiniSearch's, medians: ",
  Math.round((median(queries) / median(searches)) * 100) / 100,
);
console.log("  catch up after one edit (ms):  ", summary(updates));
console.log('  "call" just after it (ms):    ', summary(afterEdits));
console.log(
  "  catch-up / build, medians:     ",
  Math.round((median(updates) / median(builds)) * 1000) / 1000,
);
const slowest = [...byQuery]
  .map(([query, times]) => [query, median(times)] as const)
  .sort((a, b) => b[1] - a[1])
  .slice(0, 6);
console.log(
  "  slowest queries, medians (ms): ",
  slowest.map(([q, t]) => `"${q}" ${t.toFixed(1)}`).join(", "),
);
