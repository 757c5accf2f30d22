// One sync exchange: push what the server has not accepted, pull what it got
// since our cursor, in the same requests. Merging is the materializer's job,
// so the order in which changes arrive does not matter.

import { isEntityKind, type Change } from "../core/change";
import type { ChangeLog } from "../core/changeLog";
import { isValidHlc, parseHlc, type HlcClock } from "../core/hlc";
import { supersededPageContent } from "../domain/pageContent";
import { batchChanges, requestTimeLimitMs } from "./batch";
import type { HttpFetch } from "./httpFetch";

export interface SyncConnection {
  url: string;
  token: string;
}

export interface SyncResult {
  pushed: number;
  pulled: number;
}

const REJECTED_KEY = "rejectedHlcs";
const REJECTED_KEEP = 1000;
const REASON = /^[a-z_]{1,40}$/;

export class SyncRejectedError extends Error {
  override readonly name = "SyncRejectedError";

  constructor(
    readonly rejected: Change[],
    readonly result: SyncResult,
  ) {
    const one = rejected.length === 1;
    super(
      `The server refused ${rejected.length} change${one ? "" : "s"} (e.g. a page too large to sync); ` +
        `${one ? "it stays" : "they stay"} on this device only. Everything else is synced.`,
    );
  }
}

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

const YEAR = 365.25 * DAY;

/** "about 5 minutes", "about 3 hours", "about 2 days", "about 260 years". */
function roughly(ms: number): string {
  const [amount, unit] =
    ms < 90 * MINUTE
      ? [Math.max(1, Math.round(ms / MINUTE)), "minute"]
      : ms < 48 * HOUR
        ? [Math.round(ms / HOUR), "hour"]
        : ms < 2 * YEAR
          ? [Math.round(ms / DAY), "day"]
          : [Math.round(ms / YEAR), "year"];
  return `about ${amount} ${unit}${amount === 1 ? "" : "s"}`;
}

/**
 * Changes stamped too far ahead of the server's clock: they stay unsynced on this
 * device and are offered again on every sync, so they go through once the server's
 * clock has caught up with them.
 */
export class SyncClockAheadError extends Error {
  override readonly name = "SyncClockAheadError";

  constructor(
    readonly heldBack: Change[],
    /** How far the newest held-back stamp is ahead of the server's clock. */
    readonly aheadMs: number,
    readonly result: SyncResult,
    /** Refused changes of the same run, when there were any. */
    readonly rejected: SyncRejectedError | null,
  ) {
    const one = heldBack.length === 1;
    super(
      `This computer's clock is ahead of the server's by ${roughly(aheadMs)}; ` +
        `${heldBack.length} change${one ? "" : "s"} will sync once it is right.` +
        (rejected ? ` ${rejected.message}` : ""),
    );
  }
}

interface Refusal {
  message: string;
  /** For a clock-ahead refusal: the server's clock and the newest stamp millisecond it takes now. */
  clock?: { serverTime: number; maxTime: number };
}

function readRefusal(status: number, body: string): Refusal {
  try {
    const parsed: unknown = JSON.parse(body);
    if (typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)) {
      const { reason, serverTime, maxTime } = parsed as Record<string, unknown>;
      if (typeof reason === "string" && REASON.test(reason)) {
        const message = `Sync rejected by server: ${reason}`;
        const clockKnown =
          reason === "clock_ahead" && Number.isFinite(serverTime) && Number.isFinite(maxTime);
        return clockKnown
          ? { message, clock: { serverTime: serverTime as number, maxTime: maxTime as number } }
          : { message };
      }
    }
  } catch {
    // not JSON: the status says it all
  }
  return { message: `Sync failed: HTTP ${status}` };
}

function refusesChanges(status: number, message: string): boolean {
  return status === 413 || (status === 400 && message.endsWith(": invalid_change"));
}

function isChangeShaped(value: unknown): value is Change {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  const c = value as Record<string, unknown>;
  return (
    typeof c.entity === "string" &&
    typeof c.id === "string" &&
    typeof c.field === "string" &&
    typeof c.hlc === "string" &&
    "value" in c
  );
}

const MALFORMED = "Sync failed: malformed response";

/** `more`: the server stopped at a page's end and has more after `cursor`. */
function readResponse(body: string): { changes: Change[]; cursor: number; more: boolean } {
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch (error) {
    // A proxy's or portal's page: the parser's own words would mean nothing to the user.
    throw new SyntaxError(MALFORMED, { cause: error });
  }
  if (typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)) {
    const { changes, cursor, more } = parsed as Record<string, unknown>;
    if (
      Array.isArray(changes) &&
      changes.every(isChangeShaped) &&
      typeof cursor === "number" &&
      Number.isFinite(cursor)
    ) {
      return { changes, cursor, more: more === true };
    }
  }
  throw new Error(MALFORMED);
}

async function readRejected(log: ChangeLog): Promise<string[]> {
  try {
    const parsed: unknown = JSON.parse((await log.getMeta(REJECTED_KEY)) ?? "[]");
    return Array.isArray(parsed) ? parsed.filter((s): s is string => typeof s === "string") : [];
  } catch {
    return [];
  }
}

/** Another server refused none of these: it gets the chance to take them. */
export function forgetSetAside(log: ChangeLog): Promise<void> {
  return log.setMeta(REJECTED_KEY, "[]");
}

/** The wire form: members in the order entity, id, field, value, hlc. */
function wireChange({ entity, id, field, value, hlc }: Change): Change {
  return { entity, id, field, value, hlc };
}

export async function syncOnce(
  log: ChangeLog,
  connection: SyncConnection,
  httpFetch: HttpFetch,
  clock: Pick<HlcClock, "receive">,
): Promise<SyncResult> {
  const setAside = await readRejected(log);
  const skipped = new Set(setAside);
  const unsynced = (await log.unsynced()).filter((c) => !skipped.has(c.hlc));

  const superseded = supersededPageContent(unsynced);
  if (superseded.size > 0) await log.markSynced([...superseded]);
  const toPush = unsynced.filter((c) => !superseded.has(c.hlc));

  const url = `${connection.url.replace(/\/+$/, "")}/sync`;
  const headers = {
    "content-type": "application/json",
    Authorization: `Bearer ${connection.token}`,
  };
  const work = batchChanges(toPush);
  const result: SyncResult = { pushed: 0, pulled: 0 };
  const refused: Change[] = [];
  const heldBack: Change[] = [];
  let clockLead = 0;
  let answered = false;

  /** Takes every change stamped after maxTime out of the work; returns whether any was. */
  const holdBack = (
    batch: Change[],
    { serverTime, maxTime }: { serverTime: number; maxTime: number },
  ) => {
    const ahead = (c: Change) => parseHlc(c.hlc).ms > maxTime;
    // A server that names no change of the batch as ahead gets its refusal reported instead.
    if (!batch.some(ahead)) return false;
    const pending = [batch, ...work];
    for (const change of pending.flat().filter(ahead)) {
      heldBack.push(change);
      clockLead = Math.max(clockLead, parseHlc(change.hlc).ms - serverTime);
    }
    const rest = pending.map((b) => b.filter((c) => !ahead(c))).filter((b) => b.length > 0);
    // A run pulls at least once, even when everything it had to send is held back.
    work.splice(0, work.length, ...(rest.length || answered ? rest : [[]]));
    return true;
  };

  for (let batch = work.shift(); batch !== undefined; batch = work.shift()) {
    const cursor = await log.cursor();
    const body = JSON.stringify({ cursor, changes: batch.map(wireChange) });
    const response = await httpFetch({
      url,
      method: "POST",
      headers,
      body,
      timeoutMs: requestTimeLimitMs(body),
    });

    if (!response.ok) {
      const refusal = readRefusal(response.status, response.body);
      if (batch.length > 0 && refusal.clock && holdBack(batch, refusal.clock)) continue;
      if (batch.length > 0 && refusesChanges(response.status, refusal.message)) {
        const [only] = batch;
        if (batch.length === 1 && only) {
          refused.push(only);
          await log.markSynced([only.hlc]);
        } else {
          const half = Math.ceil(batch.length / 2);
          work.unshift(batch.slice(0, half), batch.slice(half));
        }
        continue;
      }
      throw new Error(refusal.message);
    }

    const reply = readResponse(response.body);
    answered = true;
    const pulled = reply.changes.filter((c) => isEntityKind(c.entity) && isValidHlc(c.hlc));
    for (const change of pulled) clock.receive(change.hlc);
    await log.append(pulled);
    await log.markSynced(pulled.map((c) => c.hlc));
    await log.markSynced(batch.map((c) => c.hlc));
    await log.setCursor(reply.cursor);
    result.pushed += batch.length;
    result.pulled += pulled.length;
    // Page after page, each stored with its cursor, so an interrupted pull resumes there.
    // A page that moved nothing ends the pull: asking again would get the same.
    if (reply.more && (reply.cursor !== cursor || reply.changes.length > 0)) work.unshift([]);
  }

  if (refused.length > 0) {
    const kept = [...setAside, ...refused.map((c) => c.hlc)].slice(-REJECTED_KEEP);
    await log.setMeta(REJECTED_KEY, JSON.stringify(kept)).catch(() => undefined);
  }
  await log.pruneSuperseded().catch(() => undefined);
  const rejected = refused.length > 0 ? new SyncRejectedError(refused, result) : null;
  if (heldBack.length > 0) throw new SyncClockAheadError(heldBack, clockLead, result, rejected);
  if (rejected) throw rejected;
  return result;
}
