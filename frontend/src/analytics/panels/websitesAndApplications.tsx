import { useState } from "react";
import { Link } from "react-router-dom";
import { HelpDialog, HelpTopic } from "../../help/helpDialog";
import { formatDurationHuman } from "../../insights/duration";
import { websitesPeriodText, type RangeKey } from "../../insights/periods";
import { Card, PanelProblem } from "../../ui/Card";
import { PercentBar, type BarVariant } from "../../ui/PercentBar";
import { listOf, sectionError, type Section } from "../dashboardApi";

export { formatDurationHuman };

const TOP = "Top used Websites & Applications";
const PRODUCTIVE = "Top used Productive Websites & Applications";
const UNPRODUCTIVE = "Top used Unproductive Websites & Applications";
const NEUTRAL = "Top used Neutral Websites & Applications";
const UNRATED = "Top used Unrated Websites & Applications";

type Row = Record<string, unknown>;
const nameOf = (row: Row) => (typeof row.name === "string" ? row.name : "");

/** Each known name's class; later lists win: unrated, neutral, productive, unproductive. */
export function classByName(summary: Section): Map<string, BarVariant> {
  const classes = new Map<string, BarVariant>();
  const mark = (list: unknown, variant: BarVariant) => {
    for (const row of listOf(list)) classes.set(nameOf(row).trim().toLowerCase(), variant);
  };
  mark(summary[UNRATED], "slate");
  mark(summary[NEUTRAL], "slate");
  mark(summary[PRODUCTIVE], "green");
  mark(summary[UNPRODUCTIVE], "red");
  return classes;
}

function Rows({ rows, variant, empty }: { rows: Row[]; variant: (row: Row) => BarVariant; empty: string }) {
  if (rows.length === 0) return <p className="text-sm text-gray-500">{empty}</p>;
  return (
    <div className="flex flex-col gap-1.5">
      {rows.map((row, i) => (
        <div key={`${nameOf(row)}-${i}`} className="flex items-center gap-2 text-sm">
          <span className="w-[30%] truncate" title={nameOf(row)}>
            {nameOf(row)}
          </span>
          <div className="min-w-0 flex-1">
            <PercentBar value={row.percentage} variant={variant(row)} label={nameOf(row)} />
          </div>
          <span className="shrink-0 whitespace-nowrap text-right text-xs tabular-nums">{`(${formatDurationHuman(row.time)})`}</span>
        </div>
      ))}
    </div>
  );
}

export default function WebsitesAndApplicationsPanel({
  range,
  websitesAndApplicationsSummary: summary,
  startDate,
  endDate,
}: {
  range: RangeKey;
  websitesAndApplicationsSummary: Section;
  startDate: string;
  endDate: string;
}) {
  const [neutralList, setNeutralList] = useState<"Neutral" | "Unrated">("Neutral");
  const error = sectionError(summary);
  const subtitle = websitesPeriodText(range, startDate, endDate);
  const classes = classByName(summary);
  const title = (text: string, topic: string) => (
    <>
      {text}
      <HelpDialog title={text} content={<HelpTopic topic={topic} />} />
    </>
  );
  const neutralRows = listOf(summary[neutralList === "Neutral" ? NEUTRAL : UNRATED]);
  return (
    <section aria-label="Websites & Applications">
      <div className="mb-3 flex items-center justify-between">
        <h2 className="text-lg font-semibold">WEBSITES & APPLICATIONS</h2>
        <Link to="/analytics/web-and-app-usage" className="text-sm text-blue-600 hover:underline">
          See More
        </Link>
      </div>
      {error && <PanelProblem>{`Websites & Applications could not be loaded: ${error}`}</PanelProblem>}
      <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
        <Card title={title(TOP, "topUsed")} subtitle={subtitle}>
          <Rows
            rows={listOf(summary[TOP])}
            variant={(row) => {
              const c = classes.get(nameOf(row).trim().toLowerCase());
              return c === "red" || c === "green" ? c : "slate";
            }}
            empty="No data found"
          />
        </Card>
        <Card title={title(PRODUCTIVE, "productive")} subtitle={subtitle}>
          <Rows rows={listOf(summary[PRODUCTIVE])} variant={() => "green"} empty="No data found" />
        </Card>
        <Card title={title(UNPRODUCTIVE, "unproductive")} subtitle={subtitle}>
          <Rows rows={listOf(summary[UNPRODUCTIVE])} variant={() => "red"} empty="No data found" />
        </Card>
        <Card title={title(NEUTRAL, "neutral")} subtitle={subtitle}>
          <div className="mb-2 flex gap-4 text-sm" role="radiogroup">
            {(["Neutral", "Unrated"] as const).map((label) => (
              <label key={label} className="flex items-center gap-1">
                <input type="radio" name="neutral-list" checked={neutralList === label} onChange={() => setNeutralList(label)} />
                {`${label} (${listOf(summary[label === "Neutral" ? NEUTRAL : UNRATED]).length})`}
              </label>
            ))}
          </div>
          <Rows rows={neutralRows} variant={() => "slate"} empty={`No ${neutralList.toLowerCase()} data available for this period`} />
        </Card>
      </div>
    </section>
  );
}
