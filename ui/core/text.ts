// Text helpers shared by every layer. Lengths are UTF-16 code units, as JavaScript counts them.

/**
 * Removes white space at both ends, including the no-break space, U+2028, U+2029 and U+FEFF
 * (the set that the language's own trim covers).
 */
export function trimText(text: string): string {
  return text.trim();
}
