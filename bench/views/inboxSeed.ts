// An Inbox of `count` open tasks with plain titles and mixed priorities;
// `extra` adds fields to task `i`.
export function inboxSeed(count: number, extra: (i: number) => object = () => ({})) {
  return {
    tasks: Array.from({ length: count }, (_, i) => ({
      id: `t-${String(i).padStart(5, "0")}`,
      title: `Task number ${i} with a plain title`,
      priority: (i % 4) + 1,
      createdAt: new Date(Date.UTC(2025, 0, 1, 0, 0, i)).toISOString(),
      ...extra(i),
    })),
  };
}
