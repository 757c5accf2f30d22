// Splitting pushed changes into requests the server will take.

import type { Change } from "../core/change";

export const BATCH_MAX_CHANGES = 500;
export const BATCH_MAX_BYTES = 4 * 1024 * 1024;
const BATCH_BASE_BYTES = 1024;

const utf8 = new TextEncoder();

/** Bytes of a text as sent, or a cheap upper bound for short texts (3 bytes a code unit). */
function estimatedBytes(text: string, encodeAbove: number): number {
  return text.length > encodeAbove ? utf8.encode(text).length : 3 * text.length;
}

/** Batches of at most 500 changes and about 4 MiB; always at least one (possibly empty). */
export function batchChanges(changes: readonly Change[]): Change[][] {
  const batches: Change[][] = [];
  let batch: Change[] = [];
  let size = BATCH_BASE_BYTES;
  for (const change of changes) {
    const changeSize = estimatedBytes(JSON.stringify(change), 2000) + 1;
    const full = batch.length >= BATCH_MAX_CHANGES || size + changeSize > BATCH_MAX_BYTES;
    if (batch.length > 0 && full) {
      batches.push(batch);
      batch = [];
      size = BATCH_BASE_BYTES;
    }
    batch.push(change);
    size += changeSize;
  }
  if (batch.length > 0 || batches.length === 0) batches.push(batch);
  return batches;
}

/**
 * The most an answer may carry: one page of the server's changes (8 MiB, bounded by
 * the server) plus the change that ends it, as large as any the server accepts (4 MiB).
 */
export const ANSWER_MAX_BYTES = (8 + 4) * 1024 * 1024;

/** 30 s plus 10 s per million bytes of body and of the largest answer, so a pull has time too. */
export function requestTimeLimitMs(body: string): number {
  const bytes = estimatedBytes(body, 100000) + ANSWER_MAX_BYTES;
  return 30000 + Math.ceil((bytes / 1_000_000) * 10000);
}
