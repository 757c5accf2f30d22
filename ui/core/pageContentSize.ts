// How large page content may be, for every reader and writer of it, and the
// same rule as the change log's SQL can check it.

export const PAGE_CONTENT_MAX = 1_000_000;
export const PAGE_CONTENT_JSON_MAX = 3_000_000;

// JSON escapes one code unit into at most six ("\uXXXX"), plus two quotes.
const ALWAYS_FITS = (PAGE_CONTENT_JSON_MAX - 2) / 6;

/** Text of at most PAGE_CONTENT_MAX code units whose JSON form is at most PAGE_CONTENT_JSON_MAX. */
export function isValidPageContent(value: unknown): boolean {
  if (typeof value !== "string" || value.length > PAGE_CONTENT_MAX) return false;
  return value.length <= ALWAYS_FITS || JSON.stringify(value).length <= PAGE_CONTENT_JSON_MAX;
}

/**
 * The SQL condition on a stored value's JSON text that the log uses for page
 * content: a JSON string of at most PAGE_CONTENT_MAX bytes between its quotes.
 * UTF-8 spends at least a byte on each UTF-16 code unit, and the JSON form is
 * then far below its limit, so whatever passes also passes isValidPageContent.
 */
export function fittingPageContentSql(column: string): string {
  return (
    `json_valid(${column}) AND substr(${column}, 1, 1) = '"'` +
    ` AND length(CAST(${column} AS BLOB)) <= ${PAGE_CONTENT_MAX + 2}`
  );
}
