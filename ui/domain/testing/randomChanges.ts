// Random changes for property tests: every kind and field, valid and invalid
// values, malformed changes and stamps, with few ids, milliseconds, counters and
// nodes so that concurrent (equal) stamps and repeated deletions are common.
import type { JsonValue } from "../../core/change";
import { formatHlc } from "../../core/hlc";
import type { State } from "../entities";
import type { Random } from "./random";

const KINDS = {
  task: [
    "title",
    "projectId",
    "sectionId",
    "priority",
    "due",
    "completedAt",
    "deleted",
    "description",
  ],
  project: ["name", "deleted", "parentId", "favorite", "archived", "order", "color"],
  section: ["name", "projectId", "deleted"],
  page: ["title", "projectId", "parentId", "icon", "content", "order", "deleted"],
  pagelink: ["pageId", "projectId", "deleted"],
  label: ["name"],
} as const;

const DUE_VALUES: JsonValue[] = [
  { date: "2025-01-02", time: "09:00", recurrence: null },
  { date: "2025-01-02", time: "09:00", endTime: "10:00", recurrence: { unit: "day" } },
  { date: "2025-01-02", time: "10:00", endTime: "09:00", recurrence: null },
  { date: "2025-01-02", recurrence: null },
  null,
];

// Plausible values per field, valid and invalid, with few choices so that equal
// stamps often carry different values.
const PLAUSIBLE: Record<string, JsonValue[]> = {
  title: ["A", "B", "", "x".repeat(201)],
  name: ["A", "B", ""],
  pageId: ["A", "B", ""],
  projectId: ["id1", "id2", null, ""],
  parentId: ["id0", "id1", "id2", "id3", null],
  sectionId: ["id1", null],
  priority: [1, 2, 4, 5, 2.5],
  due: DUE_VALUES,
  completedAt: ["2025-01-02T10:00:00.000Z", null],
  deleted: [true, false, false, "true"],
  favorite: [true, false],
  archived: [true, false],
  order: [0, 1000, 2.5, -1000, null, "1"],
  color: ["red", "blue", null],
  icon: ["*", null, "i".repeat(17)],
  content: ['{"v":1,"blocks":[]}', "doc", 5],
  description: ["", "note"],
};

const ANY: JsonValue[] = Object.values(PLAUSIBLE).flat().concat([[], {}, 7]);

export function randomChange(random: Random): unknown {
  if (random.chance(0.02)) return random.pick([null, "change", 42, []]);
  const kind = random.pick(Object.keys(KINDS) as (keyof typeof KINDS)[]);
  const fields = KINDS[kind];
  // The record-making field often, so that most entities exist.
  const field = random.chance(0.05)
    ? random.pick(["id", "bogus"])
    : random.chance(0.3)
      ? fields[0]
      : random.pick(fields);
  const value =
    random.chance(0.85) && field in PLAUSIBLE ? random.pick(PLAUSIBLE[field]) : random.pick(ANY);
  // Few milliseconds, counters and nodes, so that equal stamps are common.
  const hlc = random.chance(0.03)
    ? random.pick(["", "123-0001-a", "bad"])
    : formatHlc(1_700_000_000_000 + random.int(6), random.int(3), random.pick(["a", "b"]));
  return { entity: kind, id: `id${random.int(4)}`, field, value, hlc };
}

/** Order-free form of a state, for deep comparison. */
export function canonical(state: State) {
  const sorted = (map: ReadonlyMap<string, unknown>) =>
    [...map.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return {
    tasks: sorted(state.tasks),
    projects: sorted(state.projects),
    sections: sorted(state.sections),
    pages: sorted(state.pages),
    pageLinks: sorted(state.pageLinks),
  };
}
