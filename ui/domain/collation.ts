// The two text orders of the domain, kept apart on purpose: names sort the way
// the user reads them; ids, dates, times and timestamps sort by code unit.

// One collator for the whole interface, in the user's locale; built on first
// use, as building it costs the start-up a few milliseconds.
let names: Intl.Collator | undefined;

/** Name order: task titles and project names. Callers tie-break on the id. */
export function compareNames(a: string, b: string): number {
  names ??= new Intl.Collator();
  return names.compare(a, b);
}

/** Text order: plain UTF-16 code units. */
export function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}
