// One sync exchange: push what the server has not accepted, pull what it got
// since our cursor, in the same requests. Merging is the materializer's job,
// so the order in which changes arrive does not matter.

import type { Change } from "../core/change";
import type { ChangeLog } from "../core/changeLog";
import { isValidHlc, type HlcClock } from "../core/hlc";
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
const KNOWN_KINDS = new Set(["task", "project", "section", "page", "pagelink"]);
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

function errorMessage(status: number, body: string): string {
  try {
    const parsed: unknown = JSON.parse(body);
    if (typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)) {
      const reason = (parsed as { reason?: unknown }).reason;
      if (typeof reason === "string" && REASON.test(reason)) {
        return `Sync rejected by server: ${reason}`;
      }
    }
  } catch {
    // not JSON: the status says it all
  }
  return `Sync failed: HTTP ${status}`;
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

function readResponse(body: string): { changes: Change[]; cursor: number } {
  const parsed: unknown = JSON.parse(body);
  if (typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)) {
    const { changes, cursor } = parsed as { changes?: unknown; cursor?: unknown };
    if (
      Array.isArray(changes) &&
      changes.every(isChangeShaped) &&
      typeof cursor === "number" &&
      Number.isFinite(cursor)
    ) {
      return { changes, cursor };
    }
  }
  throw new Error("Sync failed: malformed response");
}

async function readRejected(log: ChangeLog): Promise<string[]> {
  try {
    const parsed: unknown = JSON.parse((await log.getMeta(REJECTED_KEY)) ?? "[]");
    return Array.isArray(parsed) ? parsed.filter((s): s is string => typeof s === "string") : [];
  } catch {
    return [];
  }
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
      const message = errorMessage(response.status, response.body);
      if (batch.length > 0 && refusesChanges(response.status, message)) {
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
      throw new Error(message);
    }

    const reply = readResponse(response.body);
    const pulled = reply.changes.filter((c) => KNOWN_KINDS.has(c.entity) && isValidHlc(c.hlc));
    for (const change of pulled) clock.receive(change.hlc);
    await log.append(pulled);
    await log.markSynced(pulled.map((c) => c.hlc));
    await log.markSynced(batch.map((c) => c.hlc));
    await log.setCursor(reply.cursor);
    result.pushed += batch.length;
    result.pulled += pulled.length;
  }

  if (refused.length > 0) {
    const kept = [...setAside, ...refused.map((c) => c.hlc)].slice(-REJECTED_KEEP);
    await log.setMeta(REJECTED_KEY, JSON.stringify(kept)).catch(() => undefined);
  }
  await log.pruneSuperseded().catch(() => undefined);
  if (refused.length > 0) throw new SyncRejectedError(refused, result);
  return result;
}
