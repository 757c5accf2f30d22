// Failures as the interface handles them: the host fails with plain strings,
// everything above it gets Error objects, and the toast shows a message.

export function asError(reason: unknown): Error {
  return reason instanceof Error ? reason : new Error(String(reason));
}

/**
 * An error's own words; anything else thrown is no message meant for the
 * user, so the fallback stands in for it.
 */
export function failureMessage(reason: unknown, fallback: string): string {
  return (reason instanceof Error && reason.message) || fallback;
}
