// A fresh device pulls 100,000 changes from the real server through the host's
// HTTP client and rebuilds its state. Run: scripts/bench-sync.sh

import { startBridge } from "../../tests/support/bridgeHost";
import { startSyncServer } from "../../tests/support/syncServer";
import type { Change } from "../../ui/core/change";
import { createHlcClock } from "../../ui/core/hlc";
import { openLocalDatabase } from "../../ui/core/localDatabase";
import { Materializer } from "../../ui/domain/materializer";
import { hostHttpFetch } from "../../ui/sync/hostHttpFetch";
import { syncOnce } from "../../ui/sync/syncOnce";

const TOTAL = 100_000;

function changes(): Change[] {
  const fields = ["title", "priority", "projectId", "due", "createdAt", "deleted", "completedAt"];
  return Array.from({ length: TOTAL }, (_, i) => {
    const field = fields[i % fields.length]!;
    const value =
      field === "title"
        ? `Task ${i} with a realistic title`
        : field === "priority"
          ? 1 + (i % 4)
          : field === "due"
            ? { date: "2027-01-15", time: "09:30", recurrence: null }
            : field === "deleted"
              ? false
              : field === "createdAt"
                ? "2026-12-31T10:00:00.000Z"
                : null;
    return {
      entity: "task",
      id: `00000000-0000-4000-8000-${String(Math.floor(i / fields.length)).padStart(12, "0")}`,
      field,
      value,
      hlc: `${String(1767139200000 + i).padStart(13, "0")}-0000-bench-a`,
    };
  });
}

async function time<T>(work: () => Promise<T>): Promise<[number, T]> {
  const start = performance.now();
  const result = await work();
  return [performance.now() - start, result];
}

const server = await startSyncServer();
const a = startBridge();
const b = startBridge();
try {
  const logA = await openLocalDatabase(a.invoke);
  await logA.append(changes());
  const [pushMs] = await time(() =>
    syncOnce(
      logA,
      { url: server.url, token: server.token },
      hostHttpFetch(a.invoke),
      createHlcClock("a"),
    ),
  );

  const logB = await openLocalDatabase(b.invoke);
  const [pullMs, pulled] = await time(() =>
    syncOnce(
      logB,
      { url: server.url, token: server.newToken() },
      hostHttpFetch(b.invoke),
      createHlcClock("b"),
    ),
  );
  const [rebuildMs, tasks] = await time(async () => {
    const materializer = new Materializer();
    materializer.add(await logB.all());
    return materializer.state().tasks.size;
  });
  console.log({
    pushedChanges: TOTAL,
    pushMs: Math.round(pushMs),
    pulledChanges: pulled.pulled,
    pullMs: Math.round(pullMs),
    rebuildMs: Math.round(rebuildMs),
    endToEndMs: Math.round(pullMs + rebuildMs),
    tasks,
  });
} finally {
  await a.close();
  await b.close();
  await server.close();
}
