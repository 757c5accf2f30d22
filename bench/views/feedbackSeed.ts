// The feedback benchmarks' Inbox: 5,000 open tasks and 300 projects.
export const FEEDBACK_TASKS = 5000;
export const FEEDBACK_PROJECTS = 300;

export function feedbackSeed() {
  return {
    projects: Array.from({ length: FEEDBACK_PROJECTS }, (_, i) => ({
      id: `p${i}`,
      name: `project-${i}`,
    })),
    tasks: Array.from({ length: FEEDBACK_TASKS }, (_, i) => ({
      id: `t-${String(i).padStart(5, "0")}`,
      title: `Task number ${i} about the ${["kitchen", "garden", "report", "budget"][i % 4]}`,
      createdAt: new Date(Date.UTC(2025, 0, 1, 0, 0, i)).toISOString(),
    })),
  };
}
