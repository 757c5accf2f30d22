// A fresh device pulls 100,000 changes from the real server through the host's
// HTTP client and rebuilds its state. Run: scripts/bench-sync.sh

import { startBridge } from "../../tests/support/bridgeHost";
import { startSyncServer } from "../../tests/support/syncServer";
import { createHlcClock } from "../../ui/core/hlc";
import { openLocalDatabase } from "../../ui/core/localDatabase";
import { Materializer } from "../../ui/domain/materializer";
import { hostHttpFetch } from "../../ui/sync/hostHttpFetch";
import { syncOnce } from "../../ui/sync/syncOnce";
import { taskChanges } from "../taskChanges";

const TOTAL = 100_000;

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
  await logA.append(taskChanges(TOTAL, "bench-a"));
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
