import { useState } from "react";
import { Cell, Pie, PieChart, ResponsiveContainer, Sector, Tooltip, type PieSectorShapeProps } from "recharts";
import { HelpDialog, HelpTopic } from "../../help/helpDialog";
import { formatDuration } from "../../insights/duration";
import { periodText, type RangeKey } from "../../insights/periods";
import { Card, PanelProblem } from "../../ui/Card";
import { listOf, sectionError, type Section } from "../dashboardApi";
import { PROJECT_COLOURS } from "./chart";

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const shown = (value: unknown) => (typeof value === "number" || typeof value === "string" ? String(value) : "0");

interface Slice {
  name: string;
  value: number;
  color: string;
}

function Ring({ slices }: { slices: Slice[] }) {
  const [active, setActive] = useState<number | null>(0);
  const total = slices.reduce((sum, s) => sum + s.value, 0);
  return (
    <div className="relative aspect-square max-h-[200px] w-[200px]">
      <ResponsiveContainer width="100%" height="100%">
        {/* A picture of the list beside it: named by what it shows, and no Tab stop of its own. */}
        <PieChart accessibilityLayer={false} role="img" aria-label={`Share of tracked time by project: ${slices.map((s) => `${s.name} ${formatDuration(s.value)}`).join(", ")}`}>
          <Tooltip
            content={({ active: on, payload }) => {
              const slice = on ? (payload?.[0]?.payload as Slice | undefined) : undefined;
              if (!slice) return null;
              const name = slice.name.length > 16 ? `${slice.name.slice(0, 16)}...` : slice.name;
              return (
                <div className="rounded-md border bg-white px-2 py-1 text-xs shadow">
                  {name}: {formatDuration(slice.value)}
                </div>
              );
            }}
          />
          <Pie
            data={slices}
            dataKey="value"
            nameKey="name"
            rootTabIndex={-1}
            innerRadius={60}
            outerRadius={80}
            stroke="#fff"
            strokeWidth={2}
            isAnimationActive={false}
            onMouseEnter={(_, index) => setActive(index)}
            onMouseLeave={() => setActive(null)}
            shape={(props: PieSectorShapeProps) => (
              <Sector {...props} outerRadius={(props.outerRadius ?? 80) + (props.index === active ? 8 : 0)} />
            )}
          >
            {slices.map((s) => (
              <Cell key={s.name} fill={s.color} />
            ))}
          </Pie>
        </PieChart>
      </ResponsiveContainer>
      <div className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center">
        <span className="text-[10px] text-gray-500">TOTAL</span>
        <span className="text-sm font-semibold">{formatDuration(total)}</span>
      </div>
    </div>
  );
}

/** The idle time in seconds: the seconds when sent, else the minutes. */
export function idleSeconds(figures: Section): number {
  const seconds = Number(figures.totalIdleSeconds);
  if (figures.totalIdleSeconds !== undefined && figures.totalIdleSeconds !== null && Number.isFinite(seconds)) return seconds;
  const minutes = Number(figures.totalIdleMinutes);
  return Number.isFinite(minutes) ? minutes * 60 : 0;
}

export default function OverviewPanel({
  range,
  overview,
  startDate,
  endDate,
}: {
  range: RangeKey;
  overview: Section;
  startDate: string;
  endDate: string;
}) {
  const error = sectionError(overview);
  const figures = (typeof overview.overview === "object" && overview.overview !== null ? overview.overview : {}) as Section;
  const cards: [string, string][] = [
    ["Total Time Tracked", formatDuration(num(figures.totalTimeTracked))],
    // The service sends the idle time twice, in minutes and in seconds: one card, in the form of the others.
    ["Total Idle Time", formatDuration(idleSeconds(figures))],
    ["Total Break Time", formatDuration(num(figures.totalBreakTime))],
    ["Unproductive Web/App", shown(figures.totalUnproductiveWebsitesAndAppsTracked)],
    ["Manual Time Added", formatDuration(num(figures.totalManuallyAddedTime))],
  ];
  const projects = listOf(overview.projectContributed)
    .slice(0, 5)
    .map((p, i) => ({ name: typeof p.projectName === "string" ? p.projectName : "-", value: num(p.totalSeconds), color: PROJECT_COLOURS[i % 8] }));
  return (
    <section aria-label="Overview">
      <h2 className="mb-3 text-lg font-semibold">Overview</h2>
      {error && <PanelProblem>{`Overview could not be loaded: ${error}`}</PanelProblem>}
      <div className="flex flex-wrap gap-3">
        {cards.map(([title, value]) => (
          <div key={title} className="min-w-[150px] flex-1 rounded-xl border bg-white p-4">
            <p className="text-[11px] font-medium uppercase tracking-wide text-gray-500">{title}</p>
            <p className="mt-1 text-xl font-semibold">{value}</p>
          </div>
        ))}
      </div>
      <Card
        className="mt-3"
        title={
          <>
            Project Contributions
            <HelpDialog title="Project Contributions" content={<HelpTopic topic="projectContributions" />} />
          </>
        }
        subtitle={periodText(range, startDate, endDate)}
      >
        {projects.length === 0 ? (
          <p className="text-sm text-gray-500">No project data found for this period</p>
        ) : (
          <div className="flex items-center justify-between gap-6">
            <ol className="flex flex-1 flex-col gap-2 text-sm">
              {projects.map((p, i) => (
                <li key={`${p.name}-${i}`} className="flex items-center gap-2">
                  <span className="h-3 w-3 shrink-0 rounded-sm" style={{ background: p.color }} />
                  <span className="max-w-[200px] truncate" title={p.name}>{`${i + 1}. ${p.name}`}</span>
                  <span className="ml-auto tabular-nums text-gray-600">{formatDuration(p.value)}</span>
                </li>
              ))}
            </ol>
            <Ring slices={projects} />
          </div>
        )}
      </Card>
    </section>
  );
}
