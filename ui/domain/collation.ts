// The two text orders of the domain, kept apart on purpose: names sort the way
// the user reads them; ids, dates, times and timestamps sort by code unit.

// One collator for the whole interface, in the user's locale.
const names = new Intl.Collator();

/** Name order: task titles and project names. Callers tie-break on the id. */
export function compareNames(a: string, b: string): number {
  return names.compare(a, b);
}

/** Text order: plain UTF-16 code units. */
export function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}
