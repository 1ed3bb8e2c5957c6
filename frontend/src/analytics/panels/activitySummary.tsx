import { Dot } from "lucide-react";
import { HelpDialog, HelpTopic } from "../../help/helpDialog";
import { formatDuration } from "../../insights/duration";
import { periodText, type RangeKey } from "../../insights/periods";
import { Card, PanelProblem } from "../../ui/Card";
import { PercentBar, type BarVariant } from "../../ui/PercentBar";
import { isObject, listOf, sectionError, type Section } from "../dashboardApi";

const CARDS: [string, string][] = [
  ["productiveTime", "Productive Time"],
  ["unproductiveTime", "Unproductive Time"],
  ["manualTime", "Manual Time"],
  ["activityTime", "Activity Time"],
  ["unusualActivityTime", "Suspicious Activity Time"],
  ["neutralTime", "Unrated/Neutral Time"],
];

/** A bar colour from keywords in the card's title. */
export function titleVariant(title: string): BarVariant {
  const t = title.toLowerCase();
  if (["unproductive", "unusual", "lowest", "idle"].some((k) => t.includes(k))) return "red";
  if (t.includes("productive")) return "green";
  if (t.includes("break") || t.includes("manual")) return "yellow";
  if (t.includes("neutral") || t.includes("unrated")) return "slate";
  return "green";
}

const num = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export function summaryRows(value: unknown, userName: string) {
  const fallbackName = userName || "User";
  if (Array.isArray(value))
    return listOf(value).map((row) => ({
      name: typeof row.name === "string" && row.name ? row.name : fallbackName,
      percentage: num(row.percentage),
      time: num(row.time),
    }));
  if (isObject(value))
    return [{ name: fallbackName, percentage: num(value.percentage), time: num(value.totalTimeTracked ?? value.time) }];
  return [{ name: fallbackName, percentage: 0, time: 0 }];
}

export default function ActivitySummaryPanel({
  activitySummary,
  range,
  startDate,
  endDate,
  userName,
}: {
  activitySummary: Section;
  range: RangeKey;
  startDate: string;
  endDate: string;
  userName: string;
}) {
  const error = sectionError(activitySummary);
  const period = periodText(range, startDate, endDate);
  return (
    <section aria-label="Activity Summary">
      <h2 className="mb-3 text-lg font-semibold">
        Activity Summary {userName && <em className="text-sm font-normal text-gray-500">{`(for "${userName}")`}</em>}
      </h2>
      {error && <PanelProblem>{`Activity Summary could not be loaded: ${error}`}</PanelProblem>}
      <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
        {CARDS.map(([key, title]) => (
          <Card
            key={key}
            title={
              <>
                {title}
                <HelpDialog title={title} content={<HelpTopic topic={key} fallback="Activity summary information" />} />
              </>
            }
            subtitle={
              <span className="flex items-center">
                Based on Web & App Usage <Dot className="h-4 w-4" aria-hidden /> {period}
              </span>
            }
          >
            {summaryRows(activitySummary[key], userName).map((row, i) => (
              <div key={`${row.name}-${i}`} className="flex items-center gap-2 text-sm">
                <span className="w-[30%] truncate" title={row.name}>
                  {row.name}
                </span>
                <div className="w-[50%]">
                  <PercentBar value={row.percentage} variant={titleVariant(title)} label={`${title}: ${row.name}`} />
                </div>
                <span className="w-[20%] whitespace-nowrap text-right tabular-nums">{`(${formatDuration(row.time)})`}</span>
              </div>
            ))}
          </Card>
        ))}
      </div>
    </section>
  );
}
