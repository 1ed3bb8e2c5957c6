export const HELP_TOPICS = [
  { key: "timeTracking", label: "Time Tracking" },
  { key: "idleTime", label: "Idle Time" },
  { key: "mobileTime", label: "Mobile Time" },
  { key: "manualTime", label: "Manual Time" },
  { key: "approvals", label: "Approvals" },
  { key: "performance", label: "Performance" },
];

export const TIME_TRACKING_FAQ = [
  {
    id: "1",
    question: "Is it possible for you to provide services on any tech stack we want?",
    answer:
      "Absolutely! Our team is not only diverse but also highly skilled across various technological domains. We are dedicated to understanding your needs and delivering the exceptional services you desire.",
  },
  {
    id: "2",
    question: "How do you handle projects with tight deadlines and strict requirements?",
    answer:
      "We adopt an agile approach, carefully planning and prioritizing tasks to meet deadlines while maintaining high quality standards. Our team communicates frequently, reallocates resources as needed, and remains flexible to ensure timely delivery.",
  },
  {
    id: "3",
    question: "What is your experience with integrating third-party APIs into applications?",
    answer:
      "Our engineers have extensive experience working with a variety of APIs and services. We handle authentication, rate-limiting, data transformation, and error handling to ensure smooth and reliable integrations that meet your business requirements.",
  },
  {
    id: "4",
    question: "Do you provide ongoing maintenance and support after project delivery?",
    answer:
      "Yes, we offer post-launch maintenance and support services to ensure your solution continues to operate optimally. We can handle updates, bug fixes, and enhancements as your needs evolve over time.",
  },
  {
    id: "5",
    question: "Can you scale your team quickly to meet project demands?",
    answer:
      "We have a wide network of professionals and a flexible staffing model that allows us to scale our team efficiently. This ensures we can handle larger workloads or accelerated timelines as your project requirements grow.",
  },
  {
    id: "6",
    question: "How do you ensure effective communication within your team to meet project goals?",
    answer:
      "We maintain open communication channels, schedule regular meetings, and use collaborative tools to keep everyone aligned. Our team ensures that stakeholders remain informed of progress and any potential roadblocks at all times.",
  },
  {
    id: "7",
    question: "What strategies do you use to prioritize tasks when working on projects with tight deadlines and strict requirements?",
    answer:
      "We assess task complexity, potential impact, and deadlines to create a prioritized backlog. Our agile methodology helps us remain adaptable, ensuring critical tasks receive the attention they need for timely delivery.",
  },
  {
    id: "8",
    question: "How do you ensure efficient resource allocation to meet project deadlines and budget constraints?",
    answer:
      "By analyzing project scope, timeline, and budget, we allocate resources based on skill sets and availability. We also perform continuous monitoring to adjust resource allocation as needed, maximizing efficiency and minimizing cost overruns.",
  },
];
